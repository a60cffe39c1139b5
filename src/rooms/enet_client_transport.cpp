// ENet client end: connect, non-blocking service, send by channel, immediate disconnect.
// Depends on enet_client_transport.h, protocol_limits.h.
#include "rooms/enet_client_transport.h"

#include "rooms/connect_challenge.h"
#include "rooms/protocol_limits.h"
#include "rooms/raw_datagram.h"

#include <random>

namespace kestrune::rooms {

namespace {

constexpr std::size_t kMaxPacketBytes = kMaxBundleBytes + 64;
// A joiner reads a whole room's replay at once: room for the largest cache, and then some.
constexpr std::size_t kMaxWaitingBytes = 1024 * 1024;
constexpr int kMaxEventsPerService = 4096;
constexpr std::uint64_t kCookieRetryMs = 250;
// The relay takes a cookie for two to four seconds: a connect still unanswered after this starts
// over with a fresh one rather than repeat an expired one.
constexpr std::uint64_t kConnectWithCookieMs = 1500;
// ENet's keep-alive, about every second, until the relay's bundles come outside ENet.
// Each connection draws its own interval, 0.75-1.25 s: with one interval for all, clients that
// connected together (or were answered in one relay round) pinged together for good, and the
// relay answered a thousand pings in one round while every room's traffic waited.
constexpr enet_uint32 kPingIntervalMs = 1000;
// Once the relay's bundles come raw (it answers this client's own ping, sent every second, in
// one), they say it is alive: ENet's keep-alive (a ping out and an acknowledgement back, through
// the relay's busiest path, for every client) is slowed to this, and a relay whose bundles stop
// for raw_silent_ms is lost, as ENet would find it about 5 s after its last answer.
constexpr enet_uint32 kRawPingIntervalMs = 30'000;

enet_uint32 PingInterval() {
    std::random_device device;
    return kPingIntervalMs * 3 / 4 + device() % (kPingIntervalMs / 2);
}

// A raw datagram from the relay: its token offer, or a bundle. True when it was one of those.
bool TakeRaw(EnetClientTransport::Challenge& c, std::span<const std::uint8_t> d, const ENetAddress& from) {
    std::uint64_t token = 0;
    std::uint32_t sequence = 0;
    std::span<const std::uint8_t> payload;
    bool offer = ParseRawOffer(d, token);
    if (!offer && !ParseRawBundle(d, token, sequence, payload)) return false;
    if (from.host != c.server.host || from.port != c.server.port || !c.connected) return true;
    if (offer) {
        c.token = token;
        c.raw = true;
        return true;
    }
    if (!c.raw || token != c.token || c.receiving == nullptr) return true;
    if (c.raw_in && !SequenceAfter(sequence, c.in_sequence)) return true;  // older than one read already
    c.raw_in = true;
    c.in_sequence = sequence;
    c.last_raw_ms = c.now_ms;
    TransportEvent e;
    e.kind = TransportEventKind::Received;
    e.channel = kStateChannel;
    e.bytes.assign(payload.begin(), payload.end());
    c.receiving->push_back(std::move(e));
    return true;
}

int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent*) {
    auto* c = static_cast<EnetClientTransport::Challenge*>(host->compressor.context);
    std::span<const std::uint8_t> d(host->receivedData, host->receivedDataLength);
    std::uint32_t cookie = 0;
    if (TakeRaw(*c, d, host->receivedAddress)) return 1;
    if (ParseCookieReply(d, cookie)) {
        if (host->receivedAddress.host == c->server.host && host->receivedAddress.port == c->server.port) {
            c->cookie = cookie;
            c->answered = true;
        }
        return 1;
    }
    if (CheckDatagram(d, host->mtu, host->peerCount) == DatagramVerdict::Pass) {
        ++c->counts->passed;
        return 0;
    }
    ++c->counts->dropped;
    return 1;
}

}  // namespace

std::unique_ptr<EnetClientTransport> EnetClientTransport::Open(const std::string& server, std::uint16_t default_port,
                                                               std::string& error, DisconnectCause& cause,
                                                               std::uint64_t raw_silent_ms) {
    cause = DisconnectCause::TransportError;
    if (!EnetReady(error)) return nullptr;
    ENetAddress address{};
    if (!ParseEnetAddress(server, default_port, address, error)) {
        cause = DisconnectCause::InvalidAddress;
        return nullptr;
    }
    ENetHost* host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (host == nullptr) {
        error = "cannot create a socket";
        return nullptr;
    }
    auto transport = std::unique_ptr<EnetClientTransport>(new EnetClientTransport(host, address));
    HardenHost(host, {kMaxPacketBytes, kMaxWaitingBytes, 0}, &transport->filter_);
    transport->challenge_.counts = &transport->filter_;
    transport->raw_silent_ms_ = raw_silent_ms;
    host->compressor.context = &transport->challenge_;
    host->intercept = Intercept;
    transport->AskForCookie();
    cause = DisconnectCause::None;
    return transport;
}

void EnetClientTransport::AskForCookie() {
    auto request = CookieRequest();
    ENetBuffer buffer{};
    buffer.data = request.data();
    buffer.dataLength = request.size();
    enet_socket_send(host_->socket, &challenge_.server, &buffer, 1);  // lost: asked again
    next_request_ms_ = SteadyNowMs() + kCookieRetryMs;
}

bool EnetClientTransport::AwaitCookie(std::vector<TransportEvent>& out) {
    ENetEvent event{};
    // No peer yet: servicing only reads the socket, where the intercept takes the answer.
    while (enet_host_service(host_, &event, 0) > 0) {}
    if (!challenge_.answered) {
        if (SteadyNowMs() >= next_request_ms_) AskForCookie();
        return true;
    }
    peer_ = enet_host_connect(host_, &challenge_.server, kChannelCount, challenge_.cookie);
    if (peer_ == nullptr) {
        closed_ = true;
        TransportEvent e;
        e.kind = TransportEventKind::Disconnected;
        out.push_back(std::move(e));
        return false;
    }
    enet_host_flush(host_);  // the connect goes out now, not at the next service
    connect_sent_ms_ = SteadyNowMs();
    return true;
}

EnetClientTransport::~EnetClientTransport() {
    Disconnect(static_cast<std::uint32_t>(DisconnectCause::ClientDisconnect));
    enet_host_destroy(host_);
}

void EnetClientTransport::Service(std::vector<TransportEvent>& out) {
    if (closed_) return;
    if (peer_ != nullptr && !connected_ && SteadyNowMs() >= connect_sent_ms_ + kConnectWithCookieMs) {
        enet_peer_reset(peer_);
        peer_ = nullptr;
        challenge_.answered = false;
        AskForCookie();
    }
    if (peer_ == nullptr && !AwaitCookie(out)) return;
    challenge_.receiving = &out;
    challenge_.now_ms = SteadyNowMs();
    for (int i = 0; i < kMaxEventsPerService && peer_ != nullptr; ++i) {
        ENetEvent event{};
        int result = enet_host_service(host_, &event, 0);
        if (result < 0) {
            // A datagram ENet could not read (too large, say) is gone; the next call goes on.
            ++failures_;
            continue;
        }
        if (result == 0) break;
        TransportEvent e;
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                e.kind = TransportEventKind::Connected;
                connected_ = true;
                challenge_.connected = true;
                enet_peer_ping_interval(peer_, PingInterval());
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                e.kind = TransportEventKind::Received;
                e.channel = event.channelID;
                e.bytes.assign(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                e.kind = TransportEventKind::Disconnected;
                e.code = event.data;
                peer_ = nullptr;  // ENet has reset it
                closed_ = true;
                challenge_.raw = false;
                break;
            case ENET_EVENT_TYPE_NONE: continue;
        }
        out.push_back(std::move(e));
    }
    challenge_.receiving = nullptr;
    WatchRaw(out);
}

void EnetClientTransport::WatchRaw(std::vector<TransportEvent>& out) {
    if (peer_ == nullptr || !connected_ || !challenge_.raw || !challenge_.raw_in) return;
    if (!keepalive_slowed_) {
        keepalive_slowed_ = true;
        enet_peer_ping_interval(peer_, kRawPingIntervalMs);
    }
    // Checked after the reads, so a client that was not serviced for a while reads what waited first.
    if (challenge_.now_ms < challenge_.last_raw_ms + raw_silent_ms_) return;
    enet_peer_disconnect_now(peer_, static_cast<std::uint32_t>(DisconnectCause::ConnectionLost));
    peer_ = nullptr;
    closed_ = true;
    challenge_.raw = false;
    TransportEvent e;
    e.kind = TransportEventKind::Disconnected;  // code 0: lost, as an ENet timeout reports it
    out.push_back(std::move(e));
}

void EnetClientTransport::Send(std::uint8_t channel, std::span<const std::uint8_t> bytes) {
    if (peer_ == nullptr || channel >= kChannelCount) return;
    if (challenge_.raw && channel == kStateChannel && !bytes.empty() && bytes.size() <= kMaxRawPayloadBytes) {
        raw_out_.resize(kRawHeaderBytes + bytes.size());
        WriteRawHeader(raw_out_.data(), challenge_.token, ++out_sequence_);
        std::copy(bytes.begin(), bytes.end(), raw_out_.begin() + kRawHeaderBytes);
        ENetBuffer buffer{};
        buffer.data = raw_out_.data();
        buffer.dataLength = raw_out_.size();
        // Lost like any datagram when the socket is full: the next bundle carries on.
        if (enet_socket_send(host_->socket, &challenge_.server, &buffer, 1) > 0) ++raw_sent_;
        return;
    }
    // A bundle larger than a datagram goes in unreliable fragments: one lost, the next bundle has it all.
    enet_uint32 flags = channel == kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (packet == nullptr) return;
    if (enet_peer_send(peer_, channel, packet) != 0) enet_packet_destroy(packet);
}

void EnetClientTransport::Disconnect(std::uint32_t code) {
    bool asking = !closed_ && peer_ == nullptr;
    closed_ = true;
    challenge_.raw = false;
    if (asking || peer_ == nullptr) return;
    // Tells the server at once and forgets the peer: the caller never waits for a goodbye.
    enet_peer_disconnect_now(peer_, code);
    peer_ = nullptr;
}

void EnetClientTransport::Flush() { enet_host_flush(host_); }

}  // namespace kestrune::rooms
