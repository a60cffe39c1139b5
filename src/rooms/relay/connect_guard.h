// The relay's screen in front of ENet against connect floods: every datagram passes the plain
// checks of datagram_filter, connects are limited per source address (token buckets, forgotten
// once full again), and peers still half-open (a connect never completed) are reset after a
// second instead of holding a slot for ENet's 30 s timeout. Installed as the host's intercept.
// Depends on ENet, datagram_filter.h, rate_limiter.h.
#pragma once

#include "rooms/datagram_filter.h"
#include "rooms/relay/rate_limiter.h"

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace kestrune::rooms {

struct ConnectGuardSettings {
    // ENet repeats an unanswered connect every half second or so: a real client needs a few.
    double connects_per_second = 2;
    double connect_burst = 6;
    std::uint32_t half_open_ms = 1000;
    std::size_t max_sources = 16384;  // addresses remembered at once
};

struct ConnectGuardCounts {
    std::uint64_t passed = 0;
    std::uint64_t dropped = 0;           // every datagram refused, the rate-limited connects included
    std::uint64_t connects_limited = 0;
    std::uint64_t half_open_reset = 0;
};

class ConnectGuard {
public:
    explicit ConnectGuard(ConnectGuardSettings settings = {}) : settings_(settings) {}

    // Puts the guard in front of `host` (which it must outlive); replaces the plain filter.
    void Install(ENetHost* host);
    // The verdict on one datagram from IPv4 address `source` (what the intercept asks).
    DatagramVerdict Screen(std::span<const std::uint8_t> datagram, std::size_t mtu, std::size_t peer_count,
                           std::uint32_t source, std::uint64_t now_ms);
    // Resets the peers of `host` seen half-open for longer than half_open_ms (ENet keeps no time of
    // the connect, so the walks keep it). Cheap: a walk of the peer table, every 100 ms or so.
    void ResetHalfOpen(ENetHost* host, std::uint64_t now_ms);

    const ConnectGuardCounts& Counts() const { return counts_; }

private:
    void Forget(std::uint64_t now_ms);

    // Per peer slot: when it was first seen half-open, and by which connect.
    struct HalfOpen {
        std::uint32_t connect_id = 0;
        std::uint64_t since_ms = 0;
    };

    ConnectGuardSettings settings_;
    ConnectGuardCounts counts_;
    std::vector<HalfOpen> half_open_;
    std::unordered_map<std::uint32_t, RateLimiter> sources_;
};

}  // namespace kestrune::rooms
