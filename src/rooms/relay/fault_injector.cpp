// The relay's bad-network test setting.
#include "rooms/relay/fault_injector.h"

#include <algorithm>
#include <cstdio>

namespace kestrune::rooms {

namespace {

// Keeps the queue sorted by due time; equal times keep their arrival order.
void InsertSorted(std::deque<FaultInjector::Held>& queue, FaultInjector::Held held) {
    // upper_bound lands past entries with an equal due time. Reliable messages that DueTime pushes
    // back to the same moment depend on this to stay in order.
    auto at = std::upper_bound(queue.begin(), queue.end(), held.due,
                               [](std::uint64_t due, const FaultInjector::Held& h) { return due < h.due; });
    queue.insert(at, std::move(held));
}

}  // namespace

std::string FaultSettings::Describe() const {
    char text[96];
    std::snprintf(text, sizeof text, "delay %u ms, jitter %u ms, loss %.1f%%", delay_ms, jitter_ms, loss * 100);
    return text;
}

// The seed is only 32 bits wide, so the constant's high half survives the XOR and the state cannot
// start at zero, a value the shifts in Draw would never leave.
FaultInjector::FaultInjector(std::unique_ptr<ServerTransport> inner, FaultSettings settings)
    : inner_(std::move(inner)), settings_(settings), rng_(0x9E3779B97F4A7C15ull ^ settings.seed) {
    settings_.loss = std::clamp(settings_.loss, 0.0, 1.0);
}

double FaultInjector::Draw() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    // The top 53 bits times 2^-53 fit a double exactly, so the result stays below 1.
    return double(rng_ >> 11) * (1.0 / 9007199254740992.0);
}

std::uint64_t FaultInjector::DueTime(ConnectionId connection, std::uint8_t channel, bool outgoing, bool control) {
    std::uint64_t now = inner_->NowMs();
    // Adding 1 before truncating makes the top value reachable: with jitter_ms 10, a draw of 0.95
    // gives 10.45, so 10.
    std::uint64_t jitter = settings_.jitter_ms ? std::uint64_t(Draw() * double(settings_.jitter_ms + 1)) : 0;
    std::uint64_t due = now + settings_.delay_ms + jitter;
    bool lost = !control && settings_.loss > 0 && Draw() < settings_.loss;
    // Unreliable messages skip the ordering below, so jitter may let a later one overtake.
    if (!control && channel != kReliableChannel) {
        if (!lost) return due;
        ++dropped_;
        return 0;
    }
    if (lost) {
        ++resent_;
        // With a delay of 100 ms and no jitter, a lost reliable message is due 100 + 220 = 320 ms
        // from now.
        due += 2ull * settings_.delay_ms + kResendMarginMs;
    }
    // Reliable messages arrive in the order they were sent, whatever each one's delay.
    std::uint64_t& last = lastReliableDue_[{connection, outgoing}];
    // One sent 10 ms after that and not lost would be due at 110, but waits behind it until 320.
    due = std::max(due, last);
    last = due;
    return due;
}

void FaultInjector::Service(int wait_ms, std::vector<TransportEvent>& out) {
    std::uint64_t now = inner_->NowMs();
    // Wake up in time for the next held message.
    int wait = wait_ms;
    // An overdue message makes the wait 0; testing due > now first keeps the unsigned subtraction
    // from wrapping.
    for (const std::deque<Held>* q : {&incoming_, &outgoing_})
        if (!q->empty()) wait = std::min(wait, q->front().due > now ? int(q->front().due - now) : 0);
    std::vector<TransportEvent> fresh;
    inner_->Service(std::max(wait, 0), fresh);
    for (TransportEvent& e : fresh) {
        bool control = e.kind != TransportEventKind::Received;
        std::uint64_t due = DueTime(e.connection, e.channel, false, control);
        if (due != 0) InsertSorted(incoming_, Held{due, std::move(e)});
    }
    // The inner call may have blocked, so the clock is read again to release what came due
    // meanwhile.
    now = inner_->NowMs();
    while (!incoming_.empty() && incoming_.front().due <= now) {
        TransportEvent e = std::move(incoming_.front().event);
        incoming_.pop_front();
        if (e.kind == TransportEventKind::Disconnected) lastReliableDue_.erase({e.connection, false});
        out.push_back(std::move(e));
    }
    ReleaseOutgoing(now);
}

void FaultInjector::Send(ConnectionId connection, std::uint8_t channel, std::span<const std::uint8_t> bytes) {
    std::uint64_t due = DueTime(connection, channel, true, false);
    if (due == 0) return;
    TransportEvent e;
    e.kind = TransportEventKind::Received;
    e.connection = connection;
    e.channel = channel;
    e.bytes.assign(bytes.begin(), bytes.end());
    InsertSorted(outgoing_, Held{due, std::move(e)});
}

void FaultInjector::Disconnect(ConnectionId connection, std::uint32_t code) {
    // After what was sent before it.
    TransportEvent e;
    e.kind = TransportEventKind::Disconnected;
    e.connection = connection;
    e.code = code;
    // As control on the reliable channel it is not lost, and is due no earlier than the last
    // reliable message sent to this connection.
    InsertSorted(outgoing_, Held{DueTime(connection, kReliableChannel, true, true), std::move(e)});
}

void FaultInjector::ReleaseOutgoing(std::uint64_t now) {
    bool sent = false;
    while (!outgoing_.empty() && outgoing_.front().due <= now) {
        TransportEvent e = std::move(outgoing_.front().event);
        outgoing_.pop_front();
        if (e.kind == TransportEventKind::Disconnected) {
            inner_->Disconnect(e.connection, e.code);
            lastReliableDue_.erase({e.connection, true});
        } else {
            inner_->Send(e.connection, e.channel, e.bytes);
        }
        sent = true;
    }
    if (sent) inner_->Flush();
}

// Sends only what is due; the rest waits for a later Service or Flush.
void FaultInjector::Flush() { ReleaseOutgoing(inner_->NowMs()); }

}  // namespace kestrune::rooms
