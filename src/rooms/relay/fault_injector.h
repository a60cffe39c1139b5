// FaultInjector: a test setting of the relay that makes its network worse on purpose. It sits
// between the relay server and its transport and holds every message (both directions) for a
// delay plus a random jitter, drops a share of the state-channel messages, and delivers a share of
// the reliable ones one resend later, as a lost and resent datagram would arrive. Reliable
// messages keep their order per connection. Off unless a setting is non-zero.
// Depends on transport.h.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rooms/transport.h"

namespace kestrune::rooms {

struct FaultSettings {
    std::uint32_t delay_ms = 0;   // one way, each direction
    std::uint32_t jitter_ms = 0;  // extra delay per message, uniform in 0..jitter_ms
    double loss = 0;              // share of messages lost on the wire, 0..1
    std::uint32_t seed = 1;

    bool Active() const { return delay_ms > 0 || jitter_ms > 0 || loss > 0; }
    // "delay 100 ms, jitter 0 ms, loss 2%".
    std::string Describe() const;
};

class FaultInjector final : public ServerTransport {
public:
    static constexpr std::uint8_t kReliableChannel = 0;
    // A lost reliable message is resent after twice the one-way delay plus this.
    static constexpr std::uint32_t kResendMarginMs = 20;

    FaultInjector(std::unique_ptr<ServerTransport> inner, FaultSettings settings);

    void Service(int wait_ms, std::vector<TransportEvent>& out) override;
    void Send(ConnectionId connection, std::uint8_t channel, std::span<const std::uint8_t> bytes) override;
    void Disconnect(ConnectionId connection, std::uint32_t code) override;
    void Flush() override;
    std::uint64_t NowMs() const override { return inner_->NowMs(); }
    TrafficCounters Traffic() const override { return inner_->Traffic(); }

    std::uint64_t dropped() const { return dropped_; }
    std::uint64_t resent() const { return resent_; }

    struct Held {
        std::uint64_t due = 0;
        // Outgoing: kind Received for a message, Disconnected for a disconnect with its code.
        TransportEvent event;
    };

private:
    // The due time of one message, or 0 when it is lost for good. Control events (connects and
    // disconnects) are never lost and keep their place among the reliable messages.
    std::uint64_t DueTime(ConnectionId connection, std::uint8_t channel, bool outgoing, bool control);
    double Draw();  // uniform in [0, 1)
    void ReleaseOutgoing(std::uint64_t now);

    std::unique_ptr<ServerTransport> inner_;
    FaultSettings settings_;
    std::uint64_t rng_;
    std::deque<Held> incoming_, outgoing_;                                    // each kept sorted by due time
    std::map<std::pair<ConnectionId, bool>, std::uint64_t> lastReliableDue_;  // (connection, outgoing)
    std::uint64_t dropped_ = 0, resent_ = 0;
};

}  // namespace kestrune::rooms
