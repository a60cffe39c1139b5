// Probing for a local relay and starting the embedded one. Depends on network_relay_finder.h,
// rooms/relay_probe.h.
#include "platform/internal/network_relay_finder.h"

#include <mutex>
#include <utility>

#include "rooms/relay_probe.h"

namespace kestrune {

// Probes a local port and, when no relay answers, tries to start an embedded one there. Start
// launches the probe and leaves the result Pending; the caller then repeats Poll until it changes,
// and Poll is where the embedded relay gets started. The finder's own notes and the relay's lines,
// which arrive through this mutex-guarded queue, are merged by TakeRelayLog.
struct NetworkRelayFinder::LogQueue {
    std::mutex mutex;
    std::vector<std::string> lines;
};

NetworkRelayFinder::NetworkRelayFinder() : log_(std::make_shared<LogQueue>()) {}

NetworkRelayFinder::~NetworkRelayFinder() {
    probe_.reset();
    if (runner_) runner_->Stop();
}

bool NetworkRelayFinder::Start(std::uint16_t port, std::uint32_t probeTimeoutMs, EmbeddedRelayFactory host) {
    // Drops any earlier probe and sets the result to Failed, so the early false returns below
    // leave Poll answering Failed.
    Cancel();
    host_ = std::move(host);
    error_.clear();
    port_ = port;
    if (port == 0) {
        error_ = "the embedded relay needs a port";
        return false;
    }
    // Our own relay is already up: nothing to ask.
    if (hostsRelay() && runner_->Port() == port) {
        result_ = Result::Ready;
        return true;
    }
    probe_ = std::make_unique<rooms::RelayProbe>();
    if (!probe_->Start(address(), probeTimeoutMs)) {
        // The probe's error text has to be read before reset() destroys the probe.
        error_ = "cannot probe " + address() + ": " + probe_->Error();
        probe_.reset();
        return false;
    }
    result_ = Result::Pending;
    return true;
}

NetworkRelayFinder::Result NetworkRelayFinder::Poll() {
    // This also guards the next line: probe_ is non-null whenever the result is Pending.
    if (result_ != Result::Pending) return result_;
    rooms::ProbeResult r = probe_->Poll();
    if (r == rooms::ProbeResult::Pending) return Result::Pending;
    probe_.reset();
    // Set before the outcomes are told apart, because even a relay that fails to start leaves the
    // client an address to try.
    result_ = Result::Ready;
    if (r == rooms::ProbeResult::Relay) {
        notes_.push_back("a relay already listens on " + address() + ": using it");
        return result_;
    }
    // The factory runs only while there is no runner; a later search reuses the one already made.
    if (!runner_ && host_) runner_ = host_();
    if (!runner_) {
        notes_.push_back("no relay answered on " + address() + " and this build hosts none: connecting anyway");
        return result_;
    }
    // The callback holds its own share of the queue and not the finder, so the queue lives as long
    // as the callback does.
    std::shared_ptr<LogQueue> queue = log_;
    auto log = [queue](const std::string& line) {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->lines.push_back(line);
    };
    if (runner_->Start(port_, log)) {
        notes_.push_back("no relay answered on " + address() + ": started the embedded one");
    } else {
        // Another copy of the game may have taken the port in between: try whatever listens.
        notes_.push_back("the embedded relay could not start on " + address() + " (" + runner_->Error() +
                         "): connecting to whatever listens there");
    }
    return result_;
}

void NetworkRelayFinder::Cancel() {
    probe_.reset();
    result_ = Result::Failed;
}

std::string NetworkRelayFinder::address() const { return "127.0.0.1:" + std::to_string(port_); }

bool NetworkRelayFinder::hostsRelay() const { return runner_ && runner_->Running(); }

std::vector<std::string> NetworkRelayFinder::TakeRelayLog() {
    // The notes are taken outside the lock, so Poll and this method must not run at the same time
    // on different threads. They come before the relay's lines, whatever the order in time.
    std::vector<std::string> out = std::exchange(notes_, {});
    std::lock_guard<std::mutex> lock(log_->mutex);
    for (std::string& line : log_->lines) out.push_back("relay: " + std::move(line));
    log_->lines.clear();
    return out;
}

}  // namespace kestrune
