// The relay probe: an ENet connection that lives for one probe and its reply.
// Depends on relay_probe.h, enet_client_transport.h, protocol.h.
#include "rooms/relay_probe.h"

#include "rooms/enet_client_transport.h"
#include "rooms/protocol.h"

#include <chrono>
#include <thread>
#include <vector>

namespace kestrune::rooms {

RelayProbe::~RelayProbe() { finish(result_); }

bool RelayProbe::start(const std::string& address, std::uint32_t timeout_ms) {
    finish(ProbeResult::NoRelay);
    DisconnectCause cause = DisconnectCause::None;
    error_.clear();
    transport_ = EnetClientTransport::open(address, 7777, error_, cause);
    if (!transport_) return false;
    result_ = ProbeResult::Pending;
    deadline_ms_ = transport_->now_ms() + timeout_ms;
    return true;
}

ProbeResult RelayProbe::poll() {
    if (result_ != ProbeResult::Pending) return result_;
    std::vector<TransportEvent> events;
    transport_->service(events);
    for (const TransportEvent& e : events) {
        if (e.kind == TransportEventKind::Connected) {
            std::vector<std::uint8_t> probe = encode(Probe{});
            transport_->send(kReliableChannel, probe);
            transport_->flush();
        } else if (e.kind == TransportEventKind::Disconnected) {
            finish(ProbeResult::NoRelay);
            return result_;
        } else {
            ProbeReply reply;
            if (decode(e.bytes, reply) == DecodeError::None) {
                finish(ProbeResult::Relay);
                return result_;
            }
        }
    }
    if (transport_->now_ms() >= deadline_ms_) finish(ProbeResult::NoRelay);
    return result_;
}

void RelayProbe::finish(ProbeResult result) {
    result_ = result;
    if (transport_) {
        transport_->disconnect(static_cast<std::uint32_t>(DisconnectCause::ClientDisconnect));
        transport_.reset();
    }
}

bool relay_listening(const std::string& address, std::uint32_t timeout_ms) {
    RelayProbe probe;
    if (!probe.start(address, timeout_ms)) return false;
    while (true) {
        ProbeResult r = probe.poll();
        if (r != ProbeResult::Pending) return r == ProbeResult::Relay;
        // A short nap between polls; the probe's own deadline ends the loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace kestrune::rooms
