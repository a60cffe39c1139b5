// Test harness for the room service: a relay server plus clients over either transport (the
// in-memory hub on a simulated clock, or ENet on 127.0.0.1 with an ephemeral port), stepped
// together from the test thread, with every client event recorded in order.
// Depends on kestrune_rooms.
#pragma once

#include "rooms/client.h"
#include "rooms/enet_client_transport.h"
#include "rooms/memory_hub.h"
#include "rooms/protocol.h"
#include "rooms/relay/enet_server_transport.h"
#include "rooms/relay/relay_server.h"
#include "rooms_printers.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kestrune::rooms::testing {

enum class Net { Memory, Enet };

inline const char* net_name(Net n) { return n == Net::Memory ? "Memory" : "Enet"; }
inline void PrintTo(Net n, std::ostream* os) { *os << net_name(n); }

// A client and everything it has reported so far.
struct Peer {
    explicit Peer(ClientSettings settings) : client(settings) {}
    Client client;
    std::vector<Event> events;

    std::size_t Count(EventKind kind) const {
        std::size_t n = 0;
        for (const Event& e : events) n += e.kind == kind;
        return n;
    }
    const Event* Last(EventKind kind) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == kind) return &*it;
        return nullptr;
    }
};

// A connection that speaks the protocol by hand, to send what a well-behaved client never would.
struct RawPeer {
    std::unique_ptr<ClientTransport> transport;
    bool connected = false;
    bool disconnected = false;
    std::uint32_t code = 0;
    std::vector<std::vector<std::uint8_t>> received;

    void Send(const std::vector<std::uint8_t>& bytes, std::uint8_t channel = kReliableChannel) {
        transport->Send(channel, bytes);
        transport->Flush();
    }
    bool Got(MessageKind kind) const {
        for (const auto& b : received)
            if (!b.empty() && b[0] == static_cast<std::uint8_t>(kind)) return true;
        return false;
    }
};

class TestNet {
public:
    // `split_sockets`: over ENet, raw bundles on a socket of their own (the relay's default).
    explicit TestNet(Net kind, RoomCoreSettings settings = {}, MemoryNetwork network = {}, bool split_sockets = true)
        : kind_(kind), hub_(network) {
        std::unique_ptr<ServerTransport> transport;
        if (kind == Net::Memory) {
            transport = hub_.Listen();
        } else {
            EnetServerOptions options;
            options.port = 0;
            options.max_connections = settings.max_clients;
            options.max_per_address = settings.max_clients_per_address;
            options.split_sockets = split_sockets;
            std::string error;
            auto enet = EnetServerTransport::Open(options, error);
            if (enet) port_ = enet->Port();
            transport = std::move(enet);
        }
        if (transport)
            server_ = std::make_unique<RelayServer>(std::move(transport), settings,
                                                    [this](const std::string& line) { log.push_back(line); });
    }

    bool Ok() const { return server_ != nullptr; }
    Net Kind() const { return kind_; }
    MemoryHub& Hub() { return hub_; }
    RelayServer& Server() { return *server_; }
    std::uint16_t Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

    Peer& AddPeer(ClientSettings settings = {}) {
        peers_.push_back(std::make_unique<Peer>(settings));
        return *peers_.back();
    }

    bool StartConnect(Peer& p, const std::string& version, const std::string& from = "127.0.0.1") {
        return kind_ == Net::Memory ? p.client.Connect(hub_, version, from) : p.client.Connect(Address(), version);
    }

    RawPeer& AddRaw(const std::string& from = "127.0.0.1") {
        auto raw = std::make_unique<RawPeer>();
        if (kind_ == Net::Memory) {
            raw->transport = hub_.Connect(from);
        } else {
            std::string error;
            DisconnectCause cause{};
            raw->transport = EnetClientTransport::Open(Address(), 7777, error, cause);
        }
        raws_.push_back(std::move(raw));
        return *raws_.back();
    }

    // One step: 1 ms of simulated time in memory, a short real wait over ENet.
    void Step() {
        if (kind_ == Net::Memory) hub_.Advance(1);
        server_->Service(kind_ == Net::Memory ? 0 : 1);
        for (auto& p : peers_) {
            std::vector<Event> events = p->client.Poll();
            p->events.insert(p->events.end(), std::make_move_iterator(events.begin()),
                             std::make_move_iterator(events.end()));
        }
        for (auto& r : raws_) {
            std::vector<TransportEvent> events;
            r->transport->Service(events);
            for (TransportEvent& e : events) {
                if (e.kind == TransportEventKind::Connected) r->connected = true;
                if (e.kind == TransportEventKind::Disconnected) {
                    r->disconnected = true;
                    r->code = e.code;
                }
                if (e.kind == TransportEventKind::Received) r->received.push_back(std::move(e.bytes));
            }
        }
    }

    // Steps until `done` holds; false after `limit_ms` (simulated in memory, real over ENet).
    bool RunUntil(const std::function<bool()>& done, int limit_ms = 4000) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < limit_ms || kind_ == Net::Enet; ++i) {
            if (done()) return true;
            if (kind_ == Net::Enet && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(limit_ms))
                return false;
            Step();
        }
        return done();
    }

    // Lets traffic settle for a while (for "nothing else arrived" checks).
    void RunFor(int ms) {
        auto start = std::chrono::steady_clock::now();
        if (kind_ == Net::Memory) {
            for (int i = 0; i < ms; ++i) Step();
        } else {
            while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms)) Step();
        }
    }

    // A client in the service with `version`.
    Peer& Connected(const std::string& version = "1.5", const std::string& from = "127.0.0.1") {
        Peer& p = AddPeer();
        StartConnect(p, version, from);
        RunUntil([&] { return p.client.IsConnected() || p.Count(EventKind::ConnectFailed) > 0; });
        return p;
    }

    // The game's matchmaking: join a random room with the key, or create one with it.
    bool EnterRoom(Peer& p, const std::string& key, std::uint8_t size = 2) {
        std::size_t failed = p.Count(EventKind::JoinRandomFailed);
        if (!p.client.JoinRandomRoom({{key, key}}, size)) return false;
        RunUntil([&] { return p.client.InRoom() || p.Count(EventKind::JoinRandomFailed) > failed; });
        if (p.client.InRoom()) return true;
        RoomOptions options;
        options.max_players = size;
        options.custom = {{key, key}};
        options.lobby_properties = {key};
        if (!p.client.CreateRoom(options)) return false;
        return RunUntil([&] { return p.client.InRoom(); });
    }

    // A raw connection through hello (and optionally into a room of `key`).
    RawPeer& RawInService(const std::string& version = "1.5") {
        RawPeer& r = AddRaw();
        RunUntil([&] { return r.connected || r.disconnected; });
        r.Send(Encode(Hello{kProtocolMagic, kProtocolVersion, version}));
        RunUntil([&] { return r.Got(MessageKind::Welcome) || r.disconnected; });
        return r;
    }

    std::vector<std::string> log;

private:
    Net kind_;
    MemoryHub hub_;
    std::uint16_t port_ = 0;
    std::unique_ptr<RelayServer> server_;
    std::deque<std::unique_ptr<Peer>> peers_;
    std::deque<std::unique_ptr<RawPeer>> raws_;
};

// The events of `p` of the kinds a joiner's replay consists of, from index `from` on.
inline std::vector<const Event*> replay_events(const Peer& p, std::size_t from = 0) {
    std::vector<const Event*> out;
    for (std::size_t i = from; i < p.events.size(); ++i) {
        EventKind k = p.events[i].kind;
        if (k == EventKind::ObjectCreated || k == EventKind::RemoteCall) out.push_back(&p.events[i]);
    }
    return out;
}

}  // namespace kestrune::rooms::testing
