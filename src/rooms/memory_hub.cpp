// The in-memory network: per-direction ordered queues keyed by delivery time, a seeded generator
// for jitter and loss, and the server and client ends that read and write them.
// Depends on memory_hub.h, protocol_limits.h, disconnect_cause.h.
#include "rooms/memory_hub.h"

#include "rooms/disconnect_cause.h"
#include "rooms/protocol_limits.h"

#include <map>
#include <random>
#include <utility>

namespace kestrune::rooms {

namespace {

// Each connection lives through these packets: Connect queues Open, or Refuse when nobody listens;
// the server end answers Open with Accept; Data flows both ways; Close ends it from either side.
// Only Data on the state channel can be lost or overtaken.
enum class PacketKind : std::uint8_t { Open, Accept, Refuse, Data, Close };
// The values index the two-element arrays in Link, so they must stay 0 and 1.
enum Direction { kToServer = 0, kToClient = 1 };

struct Packet {
    PacketKind kind = PacketKind::Data;
    ConnectionId connection = 0;
    std::uint8_t channel = 0;
    std::uint32_t code = 0;
    std::uint64_t sequence = 0;  // state channel only
    std::vector<std::uint8_t> bytes;
};

using Queue = std::map<std::pair<std::uint64_t, std::uint64_t>, Packet>;  // (deliver at, send order)

// One client's connection as both ends see it. The two open flags fall separately, since each end
// learns of a close at its own time, and the link is erased once both are false.
struct Link {
    std::string address;
    // Set when the server end services the Open packet. Until then Send on either end drops its
    // data silently.
    bool accepted = false;
    bool client_open = true;
    bool server_open = true;
    // The latest delivery time given to a non-state packet per direction; later ones are never
    // scheduled before it.
    std::uint64_t last_reliable_at[2] = {0, 0};
    std::uint64_t state_sent[2] = {0, 0};
    // Sequences start at 1, so 0 here means no state packet has been delivered yet.
    std::uint64_t state_delivered[2] = {0, 0};
    Queue to_client;
};

}  // namespace

// Everything the hub and its transports share. Incoming server packets sit in one queue because
// there is one server end, while packets for a client sit in that client's Link and vanish with
// it.
struct MemoryHub::State {
    std::uint64_t now = 0;
    MemoryNetwork network;
    std::mt19937 random;
    // Second half of the queue key: packets due at the same millisecond leave in send order, and
    // no two keys are equal, so emplace never drops one.
    std::uint64_t order = 0;
    bool listening = false;
    ConnectionId next_connection = 1;
    std::map<ConnectionId, Link> links;
    Queue to_server;
    TrafficCounters server_traffic;

    // Schedules a packet, or drops it if its link is gone. The link must therefore be in the map
    // before its first packet is queued.
    void Enqueue(Direction dir, Packet packet) {
        auto it = links.find(packet.connection);
        if (it == links.end()) return;
        Link& link = it->second;
        bool state = packet.kind == PacketKind::Data && packet.channel == kStateChannel;
        // The generator yields 32-bit values, so dividing by 2^32 gives a share in [0, 1): a loss
        // of 0 loses nothing and 1 loses everything. A lost packet uses up no jitter draw and no
        // sequence number.
        if (state && network.state_loss > 0.0 && static_cast<double>(random()) / 4294967296.0 < network.state_loss)
            return;
        std::uint64_t at = now + network.one_way_delay_ms;
        if (network.jitter_ms > 0) at += random() % (network.jitter_ms + 1);
        // State packets keep their own jittered time and may overtake each other; the number lets
        // Fresh discard the late one.
        if (state) {
            packet.sequence = ++link.state_sent[dir];
        } else {
            // Reliable traffic and control packets keep their order whatever the jitter.
            at = std::max(at, link.last_reliable_at[dir]);
            link.last_reliable_at[dir] = at;
        }
        Queue& q = dir == kToServer ? to_server : link.to_client;
        q.emplace(std::make_pair(at, order++), std::move(packet));
    }

    // True when a state packet is newer than the last one delivered in its direction.
    bool Fresh(Direction dir, const Packet& p) {
        if (p.kind != PacketKind::Data || p.channel != kStateChannel) return true;
        auto it = links.find(p.connection);
        if (it == links.end()) return false;
        // If packet 2 arrives before packet 1, 2 is delivered and recorded, then 1 is dropped
        // because 1 <= 2. Gaps left by overtaking are not waited for.
        if (p.sequence <= it->second.state_delivered[dir]) return false;
        it->second.state_delivered[dir] = p.sequence;
        return true;
    }

    // Erasing destroys the Link and its to_client queue, so callers must not touch references or
    // iterators to it afterwards.
    void ForgetIfClosed(ConnectionId id) {
        auto it = links.find(id);
        if (it != links.end() && !it->second.client_open && !it->second.server_open) links.erase(it);
    }
};

namespace {

class MemoryServerTransport final : public ServerTransport {
public:
    explicit MemoryServerTransport(std::shared_ptr<MemoryHub::State> s) : s_(std::move(s)) {}

    // Stops listening, throws away what clients had sent, and tells each link still open on this
    // side that the server shut down. That includes clients whose Open was still queued, as
    // server_open is true from Connect on.
    ~MemoryServerTransport() override {
        s_->listening = false;
        s_->to_server.clear();
        std::vector<ConnectionId> open;
        for (auto& [id, link] : s_->links)
            if (link.server_open) open.push_back(id);
        for (ConnectionId id : open) Close(id, static_cast<std::uint32_t>(DisconnectCause::ServerShutdown));
    }

    // Delivers what is due at the hub's current time and never waits; the first argument is
    // ignored. Time moves only through MemoryHub::Advance, so a test must advance and then
    // service.
    void Service(int, std::vector<TransportEvent>& out) override {
        out.insert(out.end(), std::make_move_iterator(local_.begin()), std::make_move_iterator(local_.end()));
        local_.clear();
        while (!s_->to_server.empty() && s_->to_server.begin()->first.first <= s_->now) {
            Packet p = std::move(s_->to_server.begin()->second);
            s_->to_server.erase(s_->to_server.begin());
            auto it = s_->links.find(p.connection);
            // Packets that were under way when the server closed the link are discarded here.
            if (it == s_->links.end() || !it->second.server_open) continue;
            Link& link = it->second;
            if (!s_->Fresh(kToServer, p)) continue;
            TransportEvent e;
            e.connection = p.connection;
            switch (p.kind) {
                case PacketKind::Open:
                    link.accepted = true;
                    e.kind = TransportEventKind::Connected;
                    e.address = link.address;
                    // The answer takes the network delay as well: with a 50 ms delay and no
                    // jitter, a Connect at 0 is seen by the server at 50 and by the client at 100
                    // at the earliest.
                    s_->Enqueue(kToClient, Packet{PacketKind::Accept, p.connection, 0, 0, 0, {}});
                    break;
                case PacketKind::Data:
                    e.kind = TransportEventKind::Received;
                    e.channel = p.channel;
                    // Counted before the move below empties the buffer. Only payloads that are
                    // delivered count, not control packets or stale state.
                    s_->server_traffic.bytes_received += p.bytes.size();
                    e.bytes = std::move(p.bytes);
                    break;
                case PacketKind::Close:
                    e.kind = TransportEventKind::Disconnected;
                    e.code = p.code;
                    link.server_open = false;
                    s_->ForgetIfClosed(p.connection);
                    break;
                // Continues the while loop, so no event is pushed for a kind the server does not
                // expect.
                default: continue;
            }
            out.push_back(std::move(e));
        }
    }

    void Send(ConnectionId connection, std::uint8_t channel, std::span<const std::uint8_t> bytes) override {
        auto it = s_->links.find(connection);
        if (it == s_->links.end() || !it->second.server_open || !it->second.accepted) return;
        // Counted before Enqueue, so state messages that the simulated network loses are included.
        s_->server_traffic.bytes_sent += bytes.size();
        s_->Enqueue(kToClient, Packet{PacketKind::Data, connection, channel, 0, 0, {bytes.begin(), bytes.end()}});
    }

    // Closes this side at once and keeps the event in local_, so the caller hears of its own
    // disconnect from the next Service, like any other.
    void Disconnect(ConnectionId connection, std::uint32_t code) override {
        auto it = s_->links.find(connection);
        if (it == s_->links.end() || !it->second.server_open) return;
        Close(connection, code);
        TransportEvent e;
        e.kind = TransportEventKind::Disconnected;
        e.connection = connection;
        e.code = code;
        local_.push_back(std::move(e));
    }

    void Flush() override {}
    std::uint64_t NowMs() const override { return s_->now; }
    TrafficCounters Traffic() const override { return s_->server_traffic; }

private:
    // The id must exist, since at() throws otherwise; both callers make sure of it. The link stays
    // in the map so that the client can still collect the Close packet.
    void Close(ConnectionId id, std::uint32_t code) {
        s_->links.at(id).server_open = false;
        s_->Enqueue(kToClient, Packet{PacketKind::Close, id, 0, code, 0, {}});
    }

    std::shared_ptr<MemoryHub::State> s_;
    std::vector<TransportEvent> local_;  // our own disconnects, reported on the next service
};

class MemoryClientTransport final : public ClientTransport {
public:
    MemoryClientTransport(std::shared_ptr<MemoryHub::State> s, ConnectionId id) : s_(std::move(s)), id_(id) {}

    // Does nothing if the link is already closed on this side; otherwise the server receives a
    // Close with code 0.
    ~MemoryClientTransport() override { Disconnect(0); }

    // Works like the server's Service on this client's own queue, but stops for good at the first
    // Refuse or Close.
    void Service(std::vector<TransportEvent>& out) override {
        auto it = s_->links.find(id_);
        if (it == s_->links.end() || !it->second.client_open) return;
        Queue& q = it->second.to_client;
        while (!q.empty() && q.begin()->first.first <= s_->now) {
            Packet p = std::move(q.begin()->second);
            q.erase(q.begin());
            if (!s_->Fresh(kToClient, p)) continue;
            TransportEvent e;
            switch (p.kind) {
                case PacketKind::Accept: e.kind = TransportEventKind::Connected; break;
                case PacketKind::Data:
                    e.kind = TransportEventKind::Received;
                    e.channel = p.channel;
                    e.bytes = std::move(p.bytes);
                    break;
                case PacketKind::Refuse:
                case PacketKind::Close:
                    e.kind = TransportEventKind::Disconnected;
                    e.code = p.code;
                    break;
                default: continue;
            }
            bool closed = e.kind == TransportEventKind::Disconnected;
            out.push_back(std::move(e));
            // ForgetIfClosed may erase the link and with it the queue this loop reads, so the
            // function has to return right after it.
            if (closed) {
                it->second.client_open = false;
                it->second.to_client.clear();
                s_->ForgetIfClosed(id_);
                return;
            }
        }
    }

    void Send(std::uint8_t channel, std::span<const std::uint8_t> bytes) override {
        auto it = s_->links.find(id_);
        if (it == s_->links.end() || !it->second.client_open || !it->second.accepted) return;
        s_->Enqueue(kToServer, Packet{PacketKind::Data, id_, channel, 0, 0, {bytes.begin(), bytes.end()}});
    }

    // Unlike the server's Disconnect, this reports no event to its own side. Undelivered packets
    // are dropped, and the link stays until the server has read the Close, unless the server side
    // was closed already.
    void Disconnect(std::uint32_t code) override {
        auto it = s_->links.find(id_);
        if (it == s_->links.end() || !it->second.client_open) return;
        it->second.client_open = false;
        it->second.to_client.clear();
        if (it->second.server_open) s_->Enqueue(kToServer, Packet{PacketKind::Close, id_, 0, code, 0, {}});
        s_->ForgetIfClosed(id_);
    }

    void Flush() override {}
    std::uint64_t NowMs() const override { return s_->now; }
    int WaitHandle() const override { return -1; }

private:
    std::shared_ptr<MemoryHub::State> s_;
    ConnectionId id_;
};

}  // namespace

MemoryHub::MemoryHub(MemoryNetwork network) : state_(std::make_shared<State>()) { SetNetwork(network); }

MemoryHub::~MemoryHub() = default;

// Reseeds the generator too, so the draws start over even when the seed is unchanged. Packets
// already queued keep their delivery times.
void MemoryHub::SetNetwork(const MemoryNetwork& network) {
    state_->network = network;
    state_->random.seed(network.seed);
}

std::uint64_t MemoryHub::NowMs() const { return state_->now; }

void MemoryHub::Advance(std::uint64_t ms) { state_->now += ms; }

std::unique_ptr<ServerTransport> MemoryHub::Listen() {
    if (state_->listening) return nullptr;
    state_->listening = true;
    return std::make_unique<MemoryServerTransport>(state_);
}

// The attempt's outcome arrives later as an event from the client's Service, Connected or
// Disconnected; the returned pointer is not null in either case.
std::unique_ptr<ClientTransport> MemoryHub::Connect(const std::string& address) {
    ConnectionId id = state_->next_connection++;
    Link link;
    link.address = address;
    state_->links.emplace(id, std::move(link));
    if (state_->listening) {
        state_->Enqueue(kToServer, Packet{PacketKind::Open, id, 0, 0, 0, {}});
    } else {
        // No server will ever close this side, so it is marked closed now; the link is then erased
        // as soon as the client reads the Refuse or disconnects.
        state_->links.at(id).server_open = false;
        state_->Enqueue(kToClient, Packet{PacketKind::Refuse, id, 0, 0, 0, {}});
    }
    return std::make_unique<MemoryClientTransport>(state_, id);
}

// Counts queued packets whether or not they are due. Lost packets were never queued, and
// disconnect events waiting inside the server end are not included.
std::size_t MemoryHub::InFlight() const {
    std::size_t n = state_->to_server.size();
    for (const auto& [id, link] : state_->links) n += link.to_client.size();
    return n;
}

}  // namespace kestrune::rooms
