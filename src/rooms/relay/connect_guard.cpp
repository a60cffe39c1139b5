// The connect guard: the intercept that screens each datagram, per-address connect buckets, and
// the walk that resets half-open peers. Depends on connect_guard.h, enet_support.h.
#include "rooms/relay/connect_guard.h"

#include "rooms/enet_support.h"

namespace kestrune::rooms {

namespace {

int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent*) {
    auto* guard = static_cast<ConnectGuard*>(host->compressor.context);
    DatagramVerdict v = guard->Screen(std::span<const std::uint8_t>(host->receivedData, host->receivedDataLength),
                                      host->mtu, host->peerCount, host->receivedAddress.host, SteadyNowMs());
    return v == DatagramVerdict::Pass ? 0 : 1;  // 1: consumed, ENet moves on to the next datagram
}

}  // namespace

void ConnectGuard::Install(ENetHost* host) {
    // The one user pointer of an ENetHost, as for the plain filter: ENet never compresses here.
    host->compressor.context = this;
    host->compressor.compress = nullptr;
    host->compressor.decompress = nullptr;
    host->compressor.destroy = nullptr;
    host->intercept = Intercept;
}

DatagramVerdict ConnectGuard::Screen(std::span<const std::uint8_t> datagram, std::size_t mtu, std::size_t peer_count,
                                     std::uint32_t source, std::uint64_t now_ms) {
    DatagramVerdict v = CheckDatagram(datagram, mtu, peer_count);
    if (v == DatagramVerdict::Pass && IsConnectDatagram(datagram)) {
        auto it = sources_.find(source);
        if (it == sources_.end()) {
            if (sources_.size() >= settings_.max_sources) Forget(now_ms);
            it = sources_.emplace(source, RateLimiter(settings_.connects_per_second, settings_.connect_burst, now_ms))
                     .first;
        }
        if (!it->second.Take(1, now_ms)) {
            ++counts_.connects_limited;
            v = DatagramVerdict::RateLimited;
        }
    }
    if (v == DatagramVerdict::Pass) ++counts_.passed;
    else ++counts_.dropped;
    return v;
}

void ConnectGuard::Forget(std::uint64_t now_ms) {
    for (auto it = sources_.begin(); it != sources_.end();) {
        if (it->second.IsFull(now_ms)) it = sources_.erase(it);
        else ++it;
    }
    // Still full of addresses that are all busy connecting: start over rather than grow.
    if (sources_.size() >= settings_.max_sources) sources_.clear();
}

void ConnectGuard::ResetHalfOpen(ENetHost* host, std::uint64_t now_ms) {
    half_open_.resize(host->peerCount);
    for (std::size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer* peer = &host->peers[i];
        HalfOpen& h = half_open_[i];
        // Answered with a verify, never acknowledged: the connect was not completed (yet).
        if (peer->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
            h.since_ms = 0;
            continue;
        }
        if (h.since_ms == 0 || h.connect_id != peer->connectID) {
            h.connect_id = peer->connectID;
            h.since_ms = now_ms;
        } else if (now_ms >= h.since_ms + settings_.half_open_ms) {
            enet_peer_reset(peer);
            h.since_ms = 0;
            ++counts_.half_open_reset;
        }
    }
}

}  // namespace kestrune::rooms
