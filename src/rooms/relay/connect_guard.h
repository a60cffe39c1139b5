// The relay's screen in front of ENet against connect floods: every datagram passes the plain
// checks of datagram_filter; cookie requests are answered with a cookie bound to the source
// address, port and time (connect_challenge.h), and a connect goes through only with a fresh one,
// so forged addresses never reach a peer slot; requests and connects are limited per source
// address (token buckets, forgotten once full again); and peers still half-open (a connect never
// completed) are reset after a second instead of holding a slot for ENet's 30 s timeout.
// Installed as the host's intercept. Depends on ENet, datagram_filter.h, connect_challenge.h,
// rate_limiter.h.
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
    double connects_per_second = 3;
    double connect_burst = 10;
    std::uint32_t half_open_ms = 1000;
    std::size_t max_sources = 16384;      // addresses remembered at once
    std::uint32_t cookie_slot_ms = 2000;  // a cookie is good for one to two slots
};

struct ConnectGuardCounts {
    std::uint64_t passed = 0;
    std::uint64_t dropped = 0;           // every datagram refused, the rate-limited connects included
    std::uint64_t connects_limited = 0;  // cookie requests and connects over the allowance
    std::uint64_t challenges = 0;        // cookies handed out
    std::uint64_t bad_cookies = 0;
    std::uint64_t half_open_reset = 0;
};

class ConnectGuard {
public:
    // The cookie key is random per guard; tests and fuzzing may fix it.
    explicit ConnectGuard(ConnectGuardSettings settings = {});
    ConnectGuard(ConnectGuardSettings settings, std::uint64_t key0, std::uint64_t key1);

    // Puts the guard in front of `host` (which it must outlive); replaces the plain filter.
    void Install(ENetHost* host);
    // Asked first about every datagram; true when it took the datagram (ENet never sees it).
    using RawSink = bool (*)(void* context, std::span<const std::uint8_t> datagram, const ENetAddress& from);
    void SetRawSink(RawSink sink, void* context) {
        raw_sink_ = sink;
        raw_context_ = context;
    }
    bool TakeRaw(std::span<const std::uint8_t> datagram, const ENetAddress& from) {
        return raw_sink_ != nullptr && raw_sink_(raw_context_, datagram, from);
    }
    // The verdict on one datagram from `host`:`port` (what the intercept asks). For Challenge,
    // `cookie` is the answer to send back.
    DatagramVerdict Screen(std::span<const std::uint8_t> datagram, std::size_t mtu, std::size_t peer_count,
                           std::uint32_t host, std::uint16_t port, std::uint64_t now_ms, std::uint32_t& cookie);
    // The cookie of an address in the time slot of `now_ms`.
    std::uint32_t Cookie(std::uint32_t host, std::uint16_t port, std::uint64_t now_ms) const;
    // Resets the peers of `host` seen half-open for longer than half_open_ms (ENet keeps no time of
    // the connect, so the walks keep it). Cheap: a walk of the peer table, every 100 ms or so.
    void ResetHalfOpen(ENetHost* host, std::uint64_t now_ms);

    const ConnectGuardCounts& Counts() const { return counts_; }

private:
    void Forget(std::uint64_t now_ms);
    bool Allow(std::uint32_t host, std::uint64_t now_ms);
    std::uint32_t CookieOfSlot(std::uint32_t host, std::uint16_t port, std::uint64_t slot) const;

    // Per peer slot: when it was first seen half-open, and by which connect.
    struct HalfOpen {
        std::uint32_t connect_id = 0;
        std::uint64_t since_ms = 0;
    };

    ConnectGuardSettings settings_;
    std::uint64_t key_[2] = {0, 0};
    ConnectGuardCounts counts_;
    std::vector<HalfOpen> half_open_;
    std::unordered_map<std::uint32_t, RateLimiter> sources_;
    RawSink raw_sink_ = nullptr;
    void* raw_context_ = nullptr;
};

}  // namespace kestrune::rooms
