// The connect guard: the intercept that screens each datagram, per-address connect buckets, and
// the walk that resets half-open peers. Depends on connect_guard.h, enet_support.h.
#include "rooms/relay/connect_guard.h"

#include "rooms/connect_challenge.h"
#include "rooms/enet_support.h"

#include <sys/random.h>

#include <random>

namespace kestrune::rooms {

namespace {

// ENet calls this for each datagram it receives, before parsing it. The guard comes back out of
// the compressor context, so this must only run on a host that Install prepared.
int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent*) {
    auto* guard = static_cast<ConnectGuard*>(host->compressor.context);
    std::span<const std::uint8_t> datagram(host->receivedData, host->receivedDataLength);
    // Raw bundles are offered first; one that is taken skips Screen, and so its connect checks and
    // counters.
    if (guard->TakeRaw(datagram, host->receivedAddress)) return 1;
    std::uint32_t cookie = 0;
    DatagramVerdict v =
        guard->Screen(datagram, host->mtu, host->peerCount, host->receivedAddress.host, host->receivedAddress.port, SteadyNowMs(), cookie);
    if (v == DatagramVerdict::Challenge) {
        auto reply = CookieReply(cookie);
        ENetBuffer buffer{};
        buffer.data = reply.data();
        buffer.dataLength = reply.size();
        enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);  // lost: the client asks again
    }
    return v == DatagramVerdict::Pass ? 0 : 1;  // 1: consumed, ENet moves on to the next datagram
}

// b must be 1 to 63, as a shift by 64 would be undefined; the rounds use 13 to 32.
std::uint64_t Rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// SipHash-2-4: a keyed hash short inputs cannot be forged against without the key.
std::uint64_t SipHash(const std::uint64_t key[2], const std::uint8_t* in, std::size_t length) {
    std::uint64_t v0 = key[0] ^ 0x736f6d6570736575ull, v1 = key[1] ^ 0x646f72616e646f6dull;
    std::uint64_t v2 = key[0] ^ 0x6c7967656e657261ull, v3 = key[1] ^ 0x7465646279746573ull;
    auto round = [&] {
        v0 += v1;
        v1 = Rotl(v1, 13);
        v1 ^= v0;
        v0 = Rotl(v0, 32);
        v2 += v3;
        v3 = Rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = Rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = Rotl(v1, 17);
        v1 ^= v2;
        v2 = Rotl(v2, 32);
    };
    // Full 8-byte words are absorbed here and the tail below. The 14-byte cookie input gives one
    // full word and six tail bytes.
    std::size_t whole = length - length % 8;
    for (std::size_t i = 0; i < whole; i += 8) {
        std::uint64_t m = 0;
        for (int b = 0; b < 8; ++b) m |= static_cast<std::uint64_t>(in[i + b]) << (8 * b);
        v3 ^= m;
        round();
        round();
        v0 ^= m;
    }
    // The last word carries the length in its top byte above the 0 to 7 tail bytes, so inputs that
    // differ only in trailing zeros still hash differently. It is absorbed even when there is no
    // tail.
    std::uint64_t last = static_cast<std::uint64_t>(length & 0xFF) << 56;
    for (std::size_t b = 0; b < length % 8; ++b) last |= static_cast<std::uint64_t>(in[whole + b]) << (8 * b);
    v3 ^= last;
    round();
    round();
    v0 ^= last;
    v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i) round();
    return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace

ConnectGuard::ConnectGuard(ConnectGuardSettings settings) : settings_(settings) {
    // The key is drawn per guard, so cookies handed out by an earlier run no longer match after a
    // restart. A failed or short read falls back to random_device, two 32-bit draws for each key
    // word.
    if (getrandom(key_, sizeof key_, 0) != static_cast<ssize_t>(sizeof key_)) {
        std::random_device device;
        for (std::uint64_t& k : key_) k = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }
}

// With a given key the cookies are reproducible: the same address, port and slot yield the same
// value.
ConnectGuard::ConnectGuard(ConnectGuardSettings settings, std::uint64_t key0, std::uint64_t key1)
    : settings_(settings), key_{key0, key1} {}

// Hashes address (4 bytes), port (2) and slot (8) at fixed offsets, then keeps the low 32 bits.
// Nothing is stored per request: Screen recomputes the value when the connect arrives.
std::uint32_t ConnectGuard::CookieOfSlot(std::uint32_t host, std::uint16_t port, std::uint64_t slot) const {
    std::uint8_t in[14] = {};
    for (int i = 0; i < 4; ++i) in[i] = static_cast<std::uint8_t>(host >> (8 * i));
    in[4] = static_cast<std::uint8_t>(port);
    in[5] = static_cast<std::uint8_t>(port >> 8);
    for (int i = 0; i < 8; ++i) in[6 + i] = static_cast<std::uint8_t>(slot >> (8 * i));
    return static_cast<std::uint32_t>(SipHash(key_, in, sizeof in));
}

std::uint32_t ConnectGuard::Cookie(std::uint32_t host, std::uint16_t port, std::uint64_t now_ms) const {
    return CookieOfSlot(host, port, now_ms / settings_.cookie_slot_ms);
}

// The host keeps a bare pointer to this guard, so the guard must stay at its address for as long
// as the host is serviced. With `destroy` null, ENet does not try to free it along with the host.
void ConnectGuard::Install(ENetHost* host) {
    // The one user pointer of an ENetHost, as for the plain filter: ENet never compresses here.
    host->compressor.context = this;
    host->compressor.compress = nullptr;
    host->compressor.decompress = nullptr;
    host->compressor.destroy = nullptr;
    host->intercept = Intercept;
}

DatagramVerdict ConnectGuard::Screen(std::span<const std::uint8_t> datagram, std::size_t mtu, std::size_t peer_count,
                                     std::uint32_t host, std::uint16_t port, std::uint64_t now_ms,
                                     std::uint32_t& cookie) {
    DatagramVerdict v = DatagramVerdict::Pass;
    if (IsCookieRequest(datagram)) {
        // Cookie requests draw on the address's bucket too, so a full handshake costs two tokens:
        // one here and one for the connect. The port is not part of the bucket's key.
        v = Allow(host, now_ms) ? DatagramVerdict::Challenge : DatagramVerdict::RateLimited;
        if (v == DatagramVerdict::Challenge) {
            cookie = Cookie(host, port, now_ms);
            ++counts_.challenges;
        }
    } else {
        v = CheckDatagram(datagram, mtu, peer_count);
        if (v == DatagramVerdict::Pass && IsConnectDatagram(datagram)) {
            std::uint32_t carried = 0;
            std::uint64_t slot = now_ms / settings_.cookie_slot_ms;
            // The previous slot counts too, so a cookie issued just before a boundary still works.
            // With 10000 ms slots, one issued at 19999 (slot 1) is accepted through 29999 and
            // refused from 30000. The slot > 0 test keeps slot - 1 from wrapping.
            bool fresh =
                ConnectCookie(datagram, carried) && (carried == CookieOfSlot(host, port, slot) ||
                                                     (slot > 0 && carried == CookieOfSlot(host, port, slot - 1)));
            // The cookie is checked before Allow, so a connect with a wrong one neither spends the
            // address's tokens nor adds an entry to sources_.
            if (!fresh) {
                ++counts_.bad_cookies;
                v = DatagramVerdict::BadCookie;
            } else if (!Allow(host, now_ms)) {
                v = DatagramVerdict::RateLimited;
            }
        }
    }
    // A challenge was counted above and is neither passed nor dropped; a rate-limited datagram
    // counts both in connects_limited and in dropped.
    if (v == DatagramVerdict::Pass) ++counts_.passed;
    else if (v != DatagramVerdict::Challenge) ++counts_.dropped;
    return v;
}

bool ConnectGuard::Allow(std::uint32_t host, std::uint64_t now_ms) {
    auto it = sources_.find(host);
    if (it == sources_.end()) {
        // Room is made before inserting, which keeps the map at max_sources entries or fewer when
        // that limit is at least 1.
        if (sources_.size() >= settings_.max_sources) Forget(now_ms);
        it = sources_.emplace(host, RateLimiter(settings_.connects_per_second, settings_.connect_burst, now_ms)).first;
    }
    if (it->second.Take(1, now_ms)) return true;
    ++counts_.connects_limited;
    return false;
}

void ConnectGuard::Forget(std::uint64_t now_ms) {
    for (auto it = sources_.begin(); it != sources_.end();) {
        // erase returns the next entry, so the iterator advances by itself only when the entry is
        // kept.
        if (it->second.IsFull(now_ms)) it = sources_.erase(it);
        else ++it;
    }
    // Still full of addresses that are all busy connecting: start over rather than grow.
    if (sources_.size() >= settings_.max_sources) sources_.clear();
}

// Works by comparing successive calls, so it has to be called regularly: the first sighting of a
// half-open peer starts its clock and a later call resets it. half_open_ runs parallel to the
// host's peer array.
void ConnectGuard::ResetHalfOpen(ENetHost* host, std::uint64_t now_ms) {
    half_open_.resize(host->peerCount);
    for (std::size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer* peer = &host->peers[i];
        HalfOpen& h = half_open_[i];
        // Answered with a verify, never acknowledged: the connect was not completed (yet).
        if (peer->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
            // Zero means no clock is running; a peer that completes its connect or goes away
            // clears it here.
            h.since_ms = 0;
            continue;
        }
        // A different connectID means the slot was reused by another connect between calls, which
        // must get its own full wait. With half_open_ms at 3000, a peer first seen at 10000 is
        // reset by the first call at 13000 or later.
        if (h.since_ms == 0 || h.connect_id != peer->connectID) {
            h.connect_id = peer->connectID;
            h.since_ms = now_ms;
        } else if (now_ms >= h.since_ms + settings_.half_open_ms) {
            // The reset frees the peer slot at once, without notifying the other end or raising a
            // disconnect event.
            enet_peer_reset(peer);
            h.since_ms = 0;
            ++counts_.half_open_reset;
        }
    }
}

}  // namespace kestrune::rooms
