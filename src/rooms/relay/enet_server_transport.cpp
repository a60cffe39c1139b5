// The relay's ENet host: accepts peers, turns ENet events into transport events, and sends with
// the channel's delivery mode. A failed enet_host_service (ENet 1.3.17 fails it on a datagram
// larger than its receive buffer) is counted, noted once a second at most, and the loop goes on.
// Depends on enet_server_transport.h, disconnect_cause.h, protocol_limits.h.
#include "rooms/relay/enet_server_transport.h"

#include "rooms/disconnect_cause.h"
#include "rooms/protocol_limits.h"
#include "rooms/raw_datagram.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>

#include <random>

namespace kestrune::rooms {

namespace {

constexpr std::size_t kSparePeers = 16;  // so a full server can still say "full" to a few
constexpr std::size_t kSparePerAddress = 2;
constexpr std::size_t kMaxPeers = ENET_PROTOCOL_MAXIMUM_PEER_ID;
// Our largest bundle, a little ENet framing, and no more.
constexpr std::size_t kMaxPacketBytes = kMaxBundleBytes + 64;
// Per peer: a handful of our largest messages waiting to be read. A peer that outruns it is
// slowed down by ENet (its reliable datagrams go unacknowledged and are sent again).
constexpr std::size_t kMaxWaitingBytes = 64 * 1024;
// A round's batch: what it reads is forwarded only when the round ends, so under load a larger
// batch holds every datagram longer (8,192 events made rounds of about 28 ms at 1,000 rooms).
constexpr int kMaxEventsPerService = 512;
constexpr std::size_t kSocketBufferBytes = 4 * 1024 * 1024;
constexpr int kMaxFailuresPerService = 64;
constexpr std::uint32_t kEnetReadBatch = 256;
constexpr std::uint64_t kHalfOpenScanMs = 100;  // datagrams ENet 1.3.17 reads per service call
// With bundles outside ENet it hears from a client only in its keep-alive: every second.
constexpr enet_uint32 kPingIntervalMs = 1000;
constexpr std::uint64_t kOfferEveryMs = 250;  // again while the client still sends through ENet
constexpr std::size_t kRawBatch = 256;        // datagrams a sendmmsg call
// Free slots kept inside the peer walk for connects that arrive before the next round widens it.
constexpr std::size_t kWalkSpare = 128;

std::uint64_t NewToken() {
    std::uint64_t token = 0;
    if (getrandom(&token, sizeof token, 0) != static_cast<ssize_t>(sizeof token)) {
        std::random_device device;
        token = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }
    return token;
}

ConnectionId ConnectionOf(const ENetPeer* peer) {
    return static_cast<ConnectionId>(reinterpret_cast<std::uintptr_t>(peer->data));
}

}  // namespace

std::unique_ptr<EnetServerTransport> EnetServerTransport::Open(const EnetServerOptions& options, std::string& error) {
    if (!EnetReady(error)) return nullptr;
    ENetAddress address{};
    if (!ParseEnetHost(options.bind_address, address, error)) return nullptr;
    address.port = options.port;
    std::size_t peers = std::min(kMaxPeers, std::max<std::size_t>(options.max_connections, 1) + kSparePeers);
    errno = 0;
    ENetHost* host = enet_host_create(&address, peers, kChannelCount, 0, 0);
    if (host == nullptr) {
        error = "cannot listen on " + options.bind_address + ":" + std::to_string(options.port) +
                (errno ? std::string(" (") + std::strerror(errno) + ")" : std::string());
        return nullptr;
    }
    // A burst of a thousand rooms' datagrams waits in the kernel while a round is handled.
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, static_cast<int>(kSocketBufferBytes));
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, static_cast<int>(kSocketBufferBytes));
    auto transport =
        std::unique_ptr<EnetServerTransport>(new EnetServerTransport(host, options.log, options.connect_guard));
    // ENet's own cap sits a little above the room core's, so the first few over the limit still
    // connect long enough to be told why they are refused.
    std::size_t enet_per_address = options.max_per_address == 0 ? 0 : options.max_per_address + kSparePerAddress;
    HardenHost(host, {kMaxPacketBytes, kMaxWaitingBytes, enet_per_address}, &transport->filter_);
    transport->guard_.Install(host);
    transport->guard_.SetRawSink(&EnetServerTransport::TakeRaw, transport.get());
    return transport;
}

EnetServerTransport::EnetServerTransport(ENetHost* host, std::function<void(const std::string&)> log,
                                         ConnectGuardSettings guard)
    : host_(host), log_(std::move(log)), guard_(guard), peer_capacity_(host->peerCount) {}

void EnetServerTransport::FitPeerWalk() {
    // ENet walks host->peerCount slots several times a round and gives a connect the lowest free
    // slot, so the peers in use sit at the bottom of the table. Walking only up to the highest slot
    // in use plus a spare band costs a round far less than the full table when few are connected.
    std::size_t top = host_->peerCount;
    while (top > 0 && host_->peers[top - 1].state == ENET_PEER_STATE_DISCONNECTED) --top;
    host_->peerCount = std::min(peer_capacity_, top + kWalkSpare);
}

void EnetServerTransport::DropOversized() {
    std::uint8_t byte = 0;
    for (int i = 0; i < kMaxFailuresPerService; ++i) {
        ssize_t length = recv(host_->socket, &byte, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        if (length <= static_cast<ssize_t>(ENET_PROTOCOL_MAXIMUM_MTU)) return;
        if (recv(host_->socket, &byte, 1, MSG_DONTWAIT) < 0) return;
        ++oversized_dropped_;
    }
}

EnetServerTransport::~EnetServerTransport() {
    host_->peerCount = peer_capacity_;
    for (auto& [id, c] : peers_) {
        c.peer->data = nullptr;
        enet_peer_disconnect_now(c.peer, static_cast<std::uint32_t>(DisconnectCause::ServerShutdown));
    }
    enet_host_flush(host_);
    enet_host_destroy(host_);
}

void EnetServerTransport::Service(int wait_ms, std::vector<TransportEvent>& out) {
    ENetEvent event{};
    // Every enet_host_service walks the whole peer table twice: call it again only when its
    // last read may have left datagrams behind (it reads at most kEnetReadBatch at a time).
    std::uint64_t now = SteadyNowMs();
    if (now >= next_half_open_scan_ms_) {
        next_half_open_scan_ms_ = now + kHalfOpenScanMs;
        guard_.ResetHalfOpen(host_, now);
    }
    DropOversized();
    FitPeerWalk();
    std::uint32_t received_before = host_->totalReceivedPackets;
    std::size_t first_event = out.size();
    receiving_ = &out;
    // The wait is ours: ENet would keep waiting after reading raw bundles, which make no event.
    if (wait_ms > 0) {
        pollfd ready{static_cast<int>(host_->socket), POLLIN, 0};
        poll(&ready, 1, wait_ms);  // an error or a signal: the service call below finds nothing
    }
    int result = enet_host_service(host_, &event, 0);
    int failures = 0;
    if (host_->totalReceivedPackets != received_before) ++traffic_.service_rounds;
    while (true) {
        if (result > 0) {
            Handle(event, out);
            if (out.size() - first_event >= kMaxEventsPerService) break;
            result = enet_host_check_events(host_, &event);
            if (result == 0 && host_->totalReceivedPackets - received_before >= kEnetReadBatch &&
                out.size() - first_event < kMaxEventsPerService) {
                received_before = host_->totalReceivedPackets;
                result = enet_host_service(host_, &event, 0);
            }
        } else if (result < 0) {
            NoteFailure();
            if (++failures >= kMaxFailuresPerService) break;
            DropOversized();
            received_before = host_->totalReceivedPackets;
            result = enet_host_service(host_, &event, 0);
        } else if (host_->totalReceivedPackets - received_before >= kEnetReadBatch &&
                   out.size() - first_event < kMaxEventsPerService) {
            // Raw bundles make no ENet event: more may be waiting all the same.
            received_before = host_->totalReceivedPackets;
            result = enet_host_service(host_, &event, 0);
        } else {
            break;
        }
    }
    receiving_ = nullptr;
    CollectTraffic();
}

bool EnetServerTransport::TakeRaw(void* self, std::span<const std::uint8_t> datagram, const ENetAddress& from) {
    auto* t = static_cast<EnetServerTransport*>(self);
    std::uint64_t token = 0;
    std::uint32_t sequence = 0;
    std::span<const std::uint8_t> payload;
    if (!ParseRawBundle(datagram, token, sequence, payload)) return false;
    // Raw-shaped, so never ENet's: taken here whether it is good or not.
    auto known = t->by_token_.find(token);
    Connection* c = nullptr;
    if (known != t->by_token_.end()) {
        auto it = t->peers_.find(known->second);
        if (it != t->peers_.end()) c = &it->second;
    }
    if (c == nullptr || c->peer->address.host != from.host || c->peer->address.port != from.port ||
        t->receiving_ == nullptr) {
        ++t->traffic_.raw_dropped;
        return true;
    }
    if (c->raw_in && !SequenceAfter(sequence, c->in_sequence)) return true;  // older than one read already
    c->raw_in = true;
    c->in_sequence = sequence;
    ++t->traffic_.raw_received;
    TransportEvent e;
    e.kind = TransportEventKind::Received;
    e.connection = known->second;
    e.channel = kStateChannel;
    e.bytes.assign(payload.begin(), payload.end());
    t->receiving_->push_back(std::move(e));
    return true;
}

void EnetServerTransport::Offer(Connection& c) {
    auto offer = RawOffer(c.token);
    ENetBuffer buffer{};
    buffer.data = offer.data();
    buffer.dataLength = offer.size();
    enet_socket_send(host_->socket, &c.peer->address, &buffer, 1);  // lost: offered again
    c.next_offer_ms = SteadyNowMs() + kOfferEveryMs;
}

void EnetServerTransport::SendRaw(Connection& c, std::span<const std::uint8_t> bytes) {
    RawSend s;
    s.offset = raw_out_.size();
    s.length = kRawHeaderBytes + bytes.size();
    s.to = c.peer->address;
    raw_out_.resize(s.offset + s.length);
    WriteRawHeader(raw_out_.data() + s.offset, c.token, ++c.out_sequence);
    std::copy(bytes.begin(), bytes.end(), raw_out_.begin() + static_cast<std::ptrdiff_t>(s.offset + kRawHeaderBytes));
    raw_sends_.push_back(s);
}

void EnetServerTransport::FlushRaw() {
    std::vector<mmsghdr> messages(std::min(raw_sends_.size(), kRawBatch));
    std::vector<iovec> parts(messages.size());
    std::vector<sockaddr_in> to(messages.size());
    for (std::size_t first = 0; first < raw_sends_.size();) {
        std::size_t count = std::min(raw_sends_.size() - first, kRawBatch);
        for (std::size_t i = 0; i < count; ++i) {
            const RawSend& s = raw_sends_[first + i];
            to[i] = {};
            to[i].sin_family = AF_INET;
            to[i].sin_addr.s_addr = s.to.host;  // both in network order already
            to[i].sin_port = htons(s.to.port);
            parts[i].iov_base = raw_out_.data() + s.offset;
            parts[i].iov_len = s.length;
            messages[i] = {};
            messages[i].msg_hdr.msg_name = &to[i];
            messages[i].msg_hdr.msg_namelen = sizeof to[i];
            messages[i].msg_hdr.msg_iov = &parts[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        int sent = sendmmsg(host_->socket, messages.data(), static_cast<unsigned>(count), MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) {
            // A full send buffer drops the rest, as it would drop ENet's: the next bundles carry on.
            traffic_.raw_dropped += raw_sends_.size() - first;
            break;
        }
        for (int i = 0; i < sent; ++i) {
            ++traffic_.datagrams_sent;
            traffic_.bytes_sent += raw_sends_[first + static_cast<std::size_t>(i)].length;
        }
        traffic_.raw_sent += static_cast<std::uint64_t>(sent);
        first += static_cast<std::size_t>(sent);
    }
    raw_sends_.clear();
    raw_out_.clear();
}

void EnetServerTransport::Handle(ENetEvent& event, std::vector<TransportEvent>& out) {
    TransportEvent e;
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            ConnectionId id = next_connection_++;
            event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
            Connection& c = peers_[id];
            c.peer = event.peer;
            do c.token = NewToken();
            while (c.token == 0 || by_token_.count(c.token) != 0);
            by_token_[c.token] = id;
            enet_peer_ping_interval(event.peer, kPingIntervalMs);
            Offer(c);
            // ENet's throttle drops unreliable packets when round trips grow; our bundles carry
            // what must arrive again anyway, and a dropped state record only hurts. Both ends.
            enet_peer_throttle_configure(event.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                         ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
            e.kind = TransportEventKind::Connected;
            e.connection = id;
            e.address = EnetHostText(event.peer->address);
            out.push_back(std::move(e));
            return;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            ConnectionId id = ConnectionOf(event.peer);
            if (id != 0) {
                if (event.channelID == kStateChannel) {
                    auto it = peers_.find(id);
                    if (it != peers_.end() && !it->second.raw_in && SteadyNowMs() >= it->second.next_offer_ms)
                        Offer(it->second);
                }
                // Empty packets too: the room core refuses them like any other bad message.
                e.kind = TransportEventKind::Received;
                e.connection = id;
                e.channel = event.channelID;
                e.bytes.assign(event.packet->data, event.packet->data + event.packet->dataLength);
                out.push_back(std::move(e));
            }
            enet_packet_destroy(event.packet);
            return;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            ConnectionId id = ConnectionOf(event.peer);
            event.peer->data = nullptr;
            if (id == 0) return;
            if (auto it = peers_.find(id); it != peers_.end()) {
                by_token_.erase(it->second.token);
                peers_.erase(it);
            }
            e.kind = TransportEventKind::Disconnected;
            e.connection = id;
            e.code = event.data;
            out.push_back(std::move(e));
            return;
        }
        case ENET_EVENT_TYPE_NONE: return;
    }
}

void EnetServerTransport::Send(ConnectionId connection, std::uint8_t channel, std::span<const std::uint8_t> bytes) {
    auto it = peers_.find(connection);
    if (it == peers_.end() || channel >= kChannelCount) return;
    Connection& c = it->second;
    if (c.raw_in && channel == kStateChannel && !bytes.empty() && bytes.size() <= kMaxRawPayloadBytes &&
        c.peer->state == ENET_PEER_STATE_CONNECTED)
        return SendRaw(c, bytes);
    // A bundle larger than a datagram goes in unreliable fragments: one lost, the next bundle has it all.
    enet_uint32 flags = channel == kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (packet == nullptr) {
        NoteFailure();
        return;
    }
    // A peer that is already going away refuses new packets; the packet is then ours to free.
    if (enet_peer_send(c.peer, channel, packet) != 0) enet_packet_destroy(packet);
}

void EnetServerTransport::Disconnect(ConnectionId connection, std::uint32_t code) {
    auto it = peers_.find(connection);
    if (it == peers_.end()) return;
    // The last replies go through ENet, queued before the disconnect, so the client reads the cause.
    it->second.raw_in = false;
    enet_peer_disconnect_later(it->second.peer, code);
}

void EnetServerTransport::Flush() {
    if (!raw_sends_.empty()) FlushRaw();
    enet_host_flush(host_);
}

TrafficCounters EnetServerTransport::Traffic() const {
    TrafficCounters t = traffic_;
    t.bytes_sent += host_->totalSentData;
    t.bytes_received += host_->totalReceivedData;
    t.datagrams_sent += host_->totalSentPackets;
    t.datagrams_received += host_->totalReceivedPackets;
    t.datagrams_filtered = guard_.Counts().dropped + oversized_dropped_;
    t.connects_limited = guard_.Counts().connects_limited;
    t.half_open_reset = guard_.Counts().half_open_reset;
    return t;
}

void EnetServerTransport::CollectTraffic() {
    // ENet's counters are 32-bit: fold them into ours before they wrap.
    traffic_.bytes_sent += host_->totalSentData;
    traffic_.bytes_received += host_->totalReceivedData;
    traffic_.datagrams_sent += host_->totalSentPackets;
    traffic_.datagrams_received += host_->totalReceivedPackets;
    host_->totalSentData = 0;
    host_->totalReceivedData = 0;
    host_->totalSentPackets = 0;
    host_->totalReceivedPackets = 0;
}

void EnetServerTransport::NoteFailure() {
    ++traffic_.service_failures;
    ++failures_since_note_;
    std::uint64_t now = SteadyNowMs();
    if (log_ && now >= last_failure_note_ms_ + 1000) {
        log_("network service failed " + std::to_string(failures_since_note_) +
             " time(s) (an oversized or unreadable datagram); carrying on");
        last_failure_note_ms_ = now;
        failures_since_note_ = 0;
    }
}

}  // namespace kestrune::rooms
