// The relay's ENet host: accepts peers, turns ENet events into transport events, and sends with
// the channel's delivery mode. A failed enet_host_service (ENet 1.3.17 fails it on a datagram
// larger than its receive buffer) is counted, noted once a second at most, and the loop goes on.
// Raw bundles are read from a socket of their own when the port is split (see the header).
// Depends on enet_server_transport.h, disconnect_cause.h, protocol_limits.h, raw_datagram.h.
#include "rooms/relay/enet_server_transport.h"

#include "rooms/disconnect_cause.h"
#include "rooms/protocol_limits.h"
#include "rooms/raw_datagram.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <linux/filter.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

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
constexpr std::uint32_t kEnetReadBatch = 256;  // datagrams ENet 1.3.17 reads per service call
constexpr int kMaxServiceCalls = 16;           // per round, so a flood of ENet datagrams cannot hold it
constexpr std::uint64_t kHalfOpenScanMs = 100;
// ENet's keep-alive, about every second, until a client's bundles come outside ENet.
constexpr enet_uint32 kPingIntervalMs = 1000;
// Once a client sends raw bundles (its own ping goes in one every second), those say it is alive:
// ENet's keep-alive from this end (a ping out, an acknowledgement in, for every client, every
// second) is slowed to this, and a client whose bundles stop for raw_silent_ms is ended as ENet
// would end one that stops answering (about 5 s after its last answer).
constexpr enet_uint32 kRawPingIntervalMs = 30'000;
constexpr std::uint64_t kSilenceScanMs = 250;
// A connection's slot is its ENet peer's index: the low bits of its id and its token.
constexpr unsigned kSlotBits = 12;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
static_assert(ENET_PROTOCOL_MAXIMUM_PEER_ID <= kSlotMask + 1, "every peer index fits the slot bits");
constexpr std::uint64_t kOfferEveryMs = 250;  // again while the client still sends through ENet
constexpr std::size_t kRawBatch = 256;        // datagrams a sendmmsg call
// Free slots kept inside the peer walk for connects that arrive before it is widened again (before
// each service call): as many as one call reads, so a burst of connects finds slots.
constexpr std::size_t kWalkSpare = 256;
// With raw bundles on their own socket: a round reads at most this many (what it reads is
// forwarded when the round ends, so the batch bounds the wait), and ENet is serviced when its
// socket has something, at most every kEnetGapMs (its traffic is keep-alives, connects and join
// histories), and at least every kEnetEveryMs for its timers.
constexpr unsigned kRawReadBatch = 64;
constexpr std::size_t kRawReadBytes = 2048;  // more than a raw bundle can be: a longer one is cut and refused
constexpr std::uint64_t kEnetGapMs = 2;
constexpr std::uint64_t kEnetEveryMs = 10;
constexpr std::size_t kSpareBuffers = 1024;  // event buffers kept for reuse

// A datagram whose first four bytes are "KSTB" goes to the second socket of the port's group, and
// so does one too large for ENet (which would fail a whole service call on it; the raw reader drops
// it); everything else (ENet, cookie requests, anything too short to tell) to the first.
bool SortRawToSecond(int fd) {
    constexpr std::uint32_t kBundleWord = 0x4B535442u;  // "KSTB" as a network-order word
    sock_filter code[] = {
        {BPF_LD | BPF_W | BPF_LEN, 0, 0, 0},
        {BPF_JMP | BPF_JGT | BPF_K, 2, 0, static_cast<std::uint32_t>(ENET_PROTOCOL_MAXIMUM_MTU)},
        {BPF_LD | BPF_W | BPF_ABS, 0, 0, 0},
        {BPF_JMP | BPF_JEQ | BPF_K, 0, 1, kBundleWord},
        {BPF_RET | BPF_K, 0, 0, 1},
        {BPF_RET | BPF_K, 0, 0, 0},
    };
    sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    return setsockopt(fd, SOL_SOCKET, SO_ATTACH_REUSEPORT_CBPF, &program, sizeof program) == 0;
}

sockaddr_in SocketAddress(const ENetAddress& address) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address.host;  // network order already
    a.sin_port = htons(address.port);
    return a;
}

// A non-blocking UDP socket bound to `address`, shared (SO_REUSEPORT) or not; -1 when it cannot be.
int BoundSocket(const ENetAddress& address, bool shared) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    sockaddr_in a = SocketAddress(address);
    if ((shared && setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0) ||
        bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    int size = static_cast<int>(kSocketBufferBytes);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    return fd;
}

std::uint64_t NewToken() {
    std::uint64_t token = 0;
    if (getrandom(&token, sizeof token, 0) != static_cast<ssize_t>(sizeof token)) {
        std::random_device device;
        token = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }
    return token;
}

// A fresh token for the connection in `slot`: random but for the slot in its low bits, never 0.
std::uint64_t TokenFor(std::size_t slot) {
    std::uint64_t high = 0;
    do high = NewToken() & ~static_cast<std::uint64_t>(kSlotMask);
    while (high == 0);
    return high | slot;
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
    auto cannot_listen = [&] {
        error = "cannot listen on " + options.bind_address + ":" + std::to_string(options.port) +
                (errno ? std::string(" (") + std::strerror(errno) + ")" : std::string());
    };
    // A plain bind first: it fails when anything holds the port (another relay's shared sockets
    // too, which a shared bind would join), and it gives port 0 its number.
    errno = 0;
    int probe = BoundSocket(address, false);
    if (probe < 0) {
        cannot_listen();
        return nullptr;
    }
    sockaddr_in bound{};
    socklen_t bound_length = sizeof bound;
    bool named = getsockname(probe, reinterpret_cast<sockaddr*>(&bound), &bound_length) == 0;
    close(probe);
    if (!named) {
        cannot_listen();
        return nullptr;
    }
    address.port = ntohs(bound.sin_port);
    errno = 0;
    ENetHost* host = enet_host_create(&address, peers, kChannelCount, 0, 0);
    if (host == nullptr) {
        cannot_listen();
        return nullptr;
    }
    // A burst of a thousand rooms' datagrams waits in the kernel while a round is handled.
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, static_cast<int>(kSocketBufferBytes));
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, static_cast<int>(kSocketBufferBytes));
    auto transport = std::unique_ptr<EnetServerTransport>(new EnetServerTransport(host, options));
    if (options.split_sockets) transport->SplitPort(address);
    if (static_cast<int>(host->socket) < 0) {
        cannot_listen();
        return nullptr;
    }
    transport->wait_fd_ = epoll_create1(EPOLL_CLOEXEC);
    for (int fd : {static_cast<int>(host->socket), transport->raw_fd_}) {
        epoll_event e{};
        e.events = EPOLLIN;
        if (fd >= 0 && transport->wait_fd_ >= 0) epoll_ctl(transport->wait_fd_, EPOLL_CTL_ADD, fd, &e);
    }
    // ENet's own cap sits a little above the room core's, so the first few over the limit still
    // connect long enough to be told why they are refused.
    std::size_t enet_per_address = options.max_per_address == 0 ? 0 : options.max_per_address + kSparePerAddress;
    HardenHost(host, {kMaxPacketBytes, kMaxWaitingBytes, enet_per_address}, &transport->filter_);
    transport->guard_.Install(host);
    transport->guard_.SetRawSink(&EnetServerTransport::TakeRaw, transport.get());
    return transport;
}

EnetServerTransport::EnetServerTransport(ENetHost* host, const EnetServerOptions& options)
    : host_(host),
      log_(options.log),
      slots_(host->peerCount),
      raw_silent_ms_(options.raw_silent_ms),
      guard_(options.connect_guard),
      peer_capacity_(host->peerCount) {}

EnetServerTransport::Connection* EnetServerTransport::Find(ConnectionId id) {
    std::size_t slot = id & kSlotMask;
    if (slot >= slots_.size()) return nullptr;
    Connection& c = slots_[slot];
    return c.live && c.id == id ? &c : nullptr;
}

bool EnetServerTransport::SplitPort(const ENetAddress& address) {
    // ENet's plain socket gives the port up to the shared pair: first ENet's (index 0 of the
    // group), then the raw one (index 1), then the filter that sorts between them.
    int plain = static_cast<int>(host_->socket);
    close(plain);
    int enet_fd = BoundSocket(address, true);
    int raw_fd = enet_fd < 0 ? -1 : BoundSocket(address, true);
    if (raw_fd < 0 || !SortRawToSecond(enet_fd)) {
        if (enet_fd >= 0) close(enet_fd);
        if (raw_fd >= 0) close(raw_fd);
        // Back to one plain socket; the port was ours a moment ago.
        host_->socket = static_cast<ENetSocket>(BoundSocket(address, false));
        return false;
    }
    host_->socket = static_cast<ENetSocket>(enet_fd);
    raw_fd_ = raw_fd;
    raw_in_.assign(kRawReadBatch * kRawReadBytes, 0);
    raw_messages_.resize(kRawReadBatch);
    raw_parts_.resize(kRawReadBatch);
    raw_from_.resize(kRawReadBatch);
    return true;
}

void EnetServerTransport::FitPeerWalk() {
    // ENet walks host->peerCount slots several times a round and gives a connect the lowest free
    // slot, so the peers in use sit at the bottom of the table. Walking only up to the highest slot
    // in use plus a spare band costs a round far less than the full table when few are connected.
    std::size_t top = host_->peerCount;
    while (top > 0 && host_->peers[top - 1].state == ENET_PEER_STATE_DISCONNECTED) --top;
    host_->peerCount = std::min(peer_capacity_, top + kWalkSpare);
}

void EnetServerTransport::EndSilent(std::uint64_t now, std::vector<TransportEvent>& out) {
    for (std::size_t slot = 0; slot < host_->peerCount && slot < slots_.size(); ++slot) {
        Connection& c = slots_[slot];
        if (!c.live || !c.raw_in || now < c.last_raw_ms + raw_silent_ms_) continue;
        // What a timeout looks like at both ends: code 0, and no event from ENet for it.
        c.peer->data = nullptr;
        enet_peer_disconnect_now(c.peer, 0);
        c.live = false;
        TransportEvent e;
        e.kind = TransportEventKind::Disconnected;
        e.connection = c.id;
        out.push_back(std::move(e));
    }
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
    for (Connection& c : slots_) {
        if (!c.live) continue;
        c.peer->data = nullptr;
        enet_peer_disconnect_now(c.peer, static_cast<std::uint32_t>(DisconnectCause::ServerShutdown));
    }
    enet_host_flush(host_);
    enet_host_destroy(host_);
    if (raw_fd_ >= 0) close(raw_fd_);
    if (wait_fd_ >= 0) close(wait_fd_);
}

void EnetServerTransport::Service(int wait_ms, std::vector<TransportEvent>& out) {
    receiving_ = &out;
    round_ms_ = SteadyNowMs();
    if (raw_fd_ < 0) {
        // One socket for both: the wait is ours, as ENet would keep waiting after reading raw
        // bundles, which make no event.
        if (wait_ms > 0) {
            pollfd ready{static_cast<int>(host_->socket), POLLIN, 0};
            poll(&ready, 1, wait_ms);  // an error or a signal: the service call below finds nothing
        }
        ServiceEnet(out);
    } else {
        std::uint64_t now = SteadyNowMs();
        bool enet_may = now >= last_enet_ms_ + kEnetGapMs;
        std::uint64_t enet_due = last_enet_ms_ + kEnetEveryMs;
        int wait = now >= enet_due ? 0 : std::min<int>(wait_ms, static_cast<int>(enet_due - now));
        pollfd ready[2] = {{raw_fd_, POLLIN, 0}, {static_cast<int>(host_->socket), POLLIN, 0}};
        // Inside the gap ENet's socket is not waited on: it would end every wait at once.
        if (wait > 0 && !enet_may) wait = std::min<int>(wait, static_cast<int>(last_enet_ms_ + kEnetGapMs - now));
        // A full batch last round: more is waiting, so read without asking (as a busy round
        // would be told at once anyway); ENet's socket is then looked at on its timer.
        if (raw_full_) {
            ready[0].revents = POLLIN;
        } else if (poll(ready, enet_may ? 2 : 1, std::max(wait, 0)) < 0) {
            ready[0].revents = ready[1].revents = 0;
        }
        if (ready[0].revents != 0) ReadRaw();
        now = SteadyNowMs();
        if (now >= enet_due || (now >= last_enet_ms_ + kEnetGapMs && ready[1].revents != 0)) {
            last_enet_ms_ = now;
            ServiceEnet(out);
        }
    }
    receiving_ = nullptr;
    CollectTraffic();
}

void EnetServerTransport::ReadRaw() {
    for (unsigned i = 0; i < kRawReadBatch; ++i) {
        raw_parts_[i] = {raw_in_.data() + static_cast<std::size_t>(i) * kRawReadBytes, kRawReadBytes};
        raw_messages_[i] = {};
        raw_messages_[i].msg_hdr.msg_iov = &raw_parts_[i];
        raw_messages_[i].msg_hdr.msg_iovlen = 1;
        raw_messages_[i].msg_hdr.msg_name = &raw_from_[i];
        raw_messages_[i].msg_hdr.msg_namelen = sizeof raw_from_[i];
    }
    // MSG_TRUNC: each length is the datagram's own, also when it did not fit.
    int got = recvmmsg(raw_fd_, raw_messages_.data(), kRawReadBatch, MSG_DONTWAIT | MSG_TRUNC, nullptr);
    raw_full_ = got == static_cast<int>(kRawReadBatch);
    if (got <= 0) return;  // nothing after all, or an error the next round meets again
    round_ms_ = SteadyNowMs();
    ++traffic_.service_rounds;
    for (int i = 0; i < got; ++i) {
        const mmsghdr& m = raw_messages_[static_cast<std::size_t>(i)];
        ++traffic_.datagrams_received;
        traffic_.bytes_received += m.msg_len;
        ENetAddress from{};
        from.host = raw_from_[static_cast<std::size_t>(i)].sin_addr.s_addr;
        from.port = ntohs(raw_from_[static_cast<std::size_t>(i)].sin_port);
        if (m.msg_len > kRawReadBytes) {
            ++oversized_dropped_;  // sent here by the filter so that ENet never reads it
            continue;
        }
        std::span<const std::uint8_t> datagram(static_cast<const std::uint8_t*>(m.msg_hdr.msg_iov->iov_base),
                                               m.msg_len);
        // The filter sent it here, so it says "KSTB"; one that is not a good bundle is dropped.
        if (!TakeRawBundle(datagram, from)) ++traffic_.raw_dropped;
    }
}

void EnetServerTransport::ServiceEnet(std::vector<TransportEvent>& out) {
    ENetEvent event{};
    // Every enet_host_service walks the peer table twice: it is called again only when its last
    // read may have left datagrams behind.
    std::uint64_t now = SteadyNowMs();
    if (now >= next_half_open_scan_ms_) {
        next_half_open_scan_ms_ = now + kHalfOpenScanMs;
        guard_.ResetHalfOpen(host_, now);
    }
    if (now >= next_silence_scan_ms_) {
        next_silence_scan_ms_ = now + kSilenceScanMs;
        EndSilent(now, out);
    }
    // With the port split the filter already sends those to the raw socket, which drops them.
    if (raw_fd_ < 0) DropOversized();
    FitPeerWalk();
    std::size_t first_event = out.size();
    int failures = 0;
    bool read = false;
    for (int call = 0; call < kMaxServiceCalls && out.size() - first_event < kMaxEventsPerService; ++call) {
        if (call > 0) FitPeerWalk();
        std::uint32_t received_before = host_->totalReceivedPackets;
        int result = enet_host_service(host_, &event, 0);
        read = read || host_->totalReceivedPackets != received_before;
        if (result < 0) {
            NoteFailure();
            if (++failures >= kMaxFailuresPerService) break;
            DropOversized();
            continue;
        }
        if (result == 0) {
            // Nothing to hand out: all it read is handled, unless the read stopped at its batch.
            if (host_->totalReceivedPackets - received_before < kEnetReadBatch) break;
            continue;
        }
        // ENet returns a connect or a disconnect as soon as it reads one, before its last send
        // and with the rest of the socket unread: flush at the end of the round, and call again
        // (one connect a call made a burst of connects wait in the socket past the half-open reset).
        enet_queued_ = true;
        Handle(event, out);
        while (out.size() - first_event < kMaxEventsPerService && enet_host_check_events(host_, &event) > 0)
            Handle(event, out);
    }
    if (read) ++traffic_.service_rounds;
}

bool EnetServerTransport::TakeRaw(void* self, std::span<const std::uint8_t> datagram, const ENetAddress& from) {
    return static_cast<EnetServerTransport*>(self)->TakeRawBundle(datagram, from);
}

bool EnetServerTransport::TakeRawBundle(std::span<const std::uint8_t> datagram, const ENetAddress& from) {
    std::uint64_t token = 0;
    std::uint32_t sequence = 0;
    std::span<const std::uint8_t> payload;
    if (!ParseRawBundle(datagram, token, sequence, payload)) return false;
    // Raw-shaped, so never ENet's: taken here whether it is good or not.
    std::size_t slot = token & kSlotMask;
    Connection* c = slot < slots_.size() && slots_[slot].live && slots_[slot].token == token ? &slots_[slot] : nullptr;
    if (c == nullptr || c->address.host != from.host || c->address.port != from.port || receiving_ == nullptr) {
        ++traffic_.raw_dropped;
        return true;
    }
    if (c->raw_in && !SequenceAfter(sequence, c->in_sequence)) return true;  // older than one read already
    if (!c->raw_in) enet_peer_ping_interval(c->peer, kRawPingIntervalMs);
    c->raw_in = true;
    c->in_sequence = sequence;
    c->last_raw_ms = round_ms_;
    ++traffic_.raw_received;
    TransportEvent e;
    e.kind = TransportEventKind::Received;
    e.connection = c->id;
    e.channel = kStateChannel;
    if (!spare_bytes_.empty()) {
        e.bytes = std::move(spare_bytes_.back());
        spare_bytes_.pop_back();
    }
    e.bytes.assign(payload.begin(), payload.end());
    receiving_->push_back(std::move(e));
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
    s.to = c.address;
    raw_out_.resize(s.offset + s.length);
    WriteRawHeader(raw_out_.data() + s.offset, c.token, ++c.out_sequence);
    std::copy(bytes.begin(), bytes.end(), raw_out_.begin() + static_cast<std::ptrdiff_t>(s.offset + kRawHeaderBytes));
    raw_sends_.push_back(s);
}

void EnetServerTransport::FlushRaw() {
    std::vector<mmsghdr>& messages = send_messages_;
    std::vector<iovec>& parts = send_parts_;
    std::vector<sockaddr_in>& to = send_to_;
    messages.resize(kRawBatch);
    parts.resize(kRawBatch);
    to.resize(kRawBatch);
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
        int fd = raw_fd_ >= 0 ? raw_fd_ : static_cast<int>(host_->socket);  // the same port either way
        int sent = sendmmsg(fd, messages.data(), static_cast<unsigned>(count), MSG_DONTWAIT);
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
            auto slot = static_cast<std::size_t>(event.peer - host_->peers);
            Connection& c = slots_[slot];
            std::uint32_t generation = (c.generation + 1) & (~kSlotMask >> kSlotBits);
            c = Connection{};
            c.live = true;
            c.generation = generation == 0 ? 1 : generation;  // so no id is 0
            c.id = (c.generation << kSlotBits) | static_cast<std::uint32_t>(slot);
            c.peer = event.peer;
            c.address = event.peer->address;
            c.token = TokenFor(slot);
            ConnectionId id = c.id;
            event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
            // Its own interval, 0.75-1.25 s (a draw of its own: the token stays secret): one for
            // all kept peers that connected together pinging, and being answered, in one round.
            enet_peer_ping_interval(
                event.peer, static_cast<enet_uint32>(kPingIntervalMs * 3 / 4 + NewToken() % (kPingIntervalMs / 2)));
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
                    Connection* c = Find(id);
                    if (c != nullptr && !c->raw_in && SteadyNowMs() >= c->next_offer_ms) Offer(*c);
                }
                // Empty packets too: the room core refuses them like any other bad message.
                e.kind = TransportEventKind::Received;
                e.connection = id;
                e.channel = event.channelID;
                if (!spare_bytes_.empty()) {
                    e.bytes = std::move(spare_bytes_.back());
                    spare_bytes_.pop_back();
                }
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
            if (Connection* c = Find(id)) c->live = false;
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
    Connection* found = Find(connection);
    if (found == nullptr || channel >= kChannelCount) return;
    Connection& c = *found;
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
    enet_queued_ = true;
}

void EnetServerTransport::Disconnect(ConnectionId connection, std::uint32_t code) {
    Connection* c = Find(connection);
    if (c == nullptr) return;
    // The last replies go through ENet, queued before the disconnect, so the client reads the cause.
    c->raw_in = false;
    enet_peer_disconnect_later(c->peer, code);
    enet_queued_ = true;
}

void EnetServerTransport::Recycle(std::vector<TransportEvent>& done) {
    for (TransportEvent& e : done)
        if (e.bytes.capacity() != 0 && spare_bytes_.size() < kSpareBuffers) spare_bytes_.push_back(std::move(e.bytes));
    done.clear();
}

void EnetServerTransport::Flush() {
    if (!raw_sends_.empty()) FlushRaw();
    // Each flush walks ENet's peer table: only when something was given to it.
    if (!enet_queued_) return;
    enet_queued_ = false;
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
