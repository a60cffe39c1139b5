// ENet only: junk datagrams, oversized packets and forged raw bundles aimed at the relay's port,
// bundles outside ENet (on a socket of their own), a burst of connects, the embeddable relay runner
// (free port, taken port, probe, shutdown) and connections that cannot be made.
#include "rooms/datagram_filter.h"
#include "rooms/relay/relay_runner.h"
#include "rooms/relay_probe.h"
#include "rooms_harness.h"

#include "rooms/connect_challenge.h"
#include "rooms/raw_datagram.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace kestrune::rooms::testing {
namespace {

const std::string kKey = "KestruneTypeGame0SizeRoom2";

// A plain UDP socket on 127.0.0.1, for sending raw datagrams or for holding a port silently.
class UdpSocket {
public:
    UdpSocket() : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in self{};
        self.sin_family = AF_INET;
        self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&self), sizeof self) == 0) {
            socklen_t len = sizeof self;
            if (getsockname(fd_, reinterpret_cast<sockaddr*>(&self), &len) == 0) port_ = ntohs(self.sin_port);
        }
    }
    ~UdpSocket() {
        if (fd_ >= 0) close(fd_);
    }
    std::uint16_t Port() const { return port_; }
    bool send_to(std::uint16_t port, const std::vector<std::uint8_t>& bytes) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        return sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
               static_cast<ssize_t>(bytes.size());
    }

private:
    int fd_;
    std::uint16_t port_ = 0;
};

std::vector<std::uint8_t> padded(std::vector<std::uint8_t> head, std::size_t size) {
    head.resize(size, 0x5A);
    return head;
}

// a and b in one room, each with a fighter.
struct Room {
    Peer* a;
    Peer* b;
    std::int32_t a_fighter;
};

Room two_in_a_room(TestNet& n) {
    Peer& a = n.Connected();
    n.EnterRoom(a, kKey);
    Peer& b = n.Connected();
    n.EnterRoom(b, kKey);
    std::int32_t fighter = a.client.CreateObject("FighterOnline0", {}, {});
    n.RunUntil([&] { return b.Count(EventKind::ObjectCreated) == 1; });
    return {&a, &b, fighter};
}

bool still_talking(TestNet& n, const Room& r) {
    std::size_t before = r.b->Count(EventKind::RemoteCall);
    r.a->client.Call(r.a_fighter, "SyncHP", {r.a_fighter, 42.0f}, false);
    return n.RunUntil([&] { return r.b->Count(EventKind::RemoteCall) == before + 1; });
}

TEST(DatagramFilter, KeepsOnlyWhatAnEnetPeerCouldHaveSent) {
    constexpr std::size_t mtu = 1400, peers = 64;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> datagram;
        DatagramVerdict verdict;
    };
    std::vector<Case> cases = {
        {"connect, no peer yet", padded({0x0F, 0xFF, 0x82, 0xFF}, 52), DatagramVerdict::Pass},
        {"data for peer 3", padded({0x00, 0x03, 0x86, 0x01}, 30), DatagramVerdict::Pass},
        {"data with a sent time", padded({0x80, 0x03, 0x12, 0x34, 0x86, 0x01}, 30), DatagramVerdict::Pass},
        {"session bits set", padded({0x30, 0x03, 0x86, 0x01}, 30), DatagramVerdict::Pass},
        {"one byte", {0x00}, DatagramVerdict::TooShort},
        {"header only", {0x00, 0x03, 0x86, 0x01, 0x00}, DatagramVerdict::TooShort},
        {"sent time but no room for a command", {0x80, 0x03, 0x12, 0x34, 0x86, 0x01, 0x00}, DatagramVerdict::TooShort},
        {"over the MTU", padded({0x00, 0x03, 0x86, 0x01}, mtu + 1), DatagramVerdict::TooLong},
        {"compressed", padded({0x40, 0x03, 0x86, 0x01}, 30), DatagramVerdict::Compressed},
        {"peer slot 64 of 64", padded({0x00, 0x40, 0x86, 0x01}, 30), DatagramVerdict::BadPeerId},
        {"no peer and not a connect", padded({0x0F, 0xFF, 0x86, 0x01}, 30), DatagramVerdict::NotConnect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(static_cast<int>(CheckDatagram(c.datagram, mtu, peers)), static_cast<int>(c.verdict));
    }
}

TEST(EnetRelay, JunkDatagramsLeaveTheServerRunning) {
    TestNet n(Net::Enet);
    ASSERT_TRUE(n.Ok());
    Room room = two_in_a_room(n);
    ASSERT_TRUE(room.b->client.KnowsView(room.a_fighter));

    std::mt19937 random(5);
    std::vector<std::uint8_t> noise(300);
    for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
    std::vector<std::vector<std::uint8_t>> junk = {
        {},
        {0x01},
        {0x0F, 0xFF, 0x82},
        padded({0x4F, 0xFF, 0x82, 0xFF}, 60),              // compressed flag
        padded({0x0F, 0xFE, 0x86, 0x00}, 40),              // a peer slot the host does not have
        padded({0x0F, 0xFF, 0x86, 0x00}, 40),              // no peer yet, and not a connect
        padded({0x0F, 0xFF, 0x82, 0xFF, 0x00, 0x01}, 20),  // a connect cut short
        padded({0x00, 0x00, 0x86, 0x00}, 1401),            // longer than the MTU
        noise,
        std::vector<std::uint8_t>(5000, 0xAA),  // longer than ENet's receive buffer
        std::vector<std::uint8_t>(65000, 0x55),
    };
    UdpSocket sender;
    for (int round = 0; round < 3; ++round) {
        for (const auto& d : junk) {
            ASSERT_TRUE(sender.send_to(n.Port(), d)) << d.size();
            n.Step();
        }
    }
    n.RunFor(50);
    TrafficCounters t = n.Server().Stats().traffic;
    EXPECT_GE(t.datagrams_filtered, 7u * 3u);  // the oversized ones too, before ENet read them
    EXPECT_EQ(t.service_failures, 0u);
    EXPECT_TRUE(still_talking(n, room));
    Peer& c = n.Connected();
    EXPECT_TRUE(c.client.IsConnected());
}

// In a room, the bundles leave ENet for raw datagrams both ways; raw-shaped datagrams with a
// token the relay never gave, or from an address that is not the connection's, are dropped
// without harm to the room; with the port split (raw bundles on a socket of their own) and where
// the kernel allows no split (one socket, ENet's intercept sorting them).
class EnetRelaySockets : public ::testing::TestWithParam<bool> {};

TEST_P(EnetRelaySockets, BundlesGoOutsideEnetAndForgedOnesAreDropped) {
    TestNet n(Net::Enet, {}, {}, GetParam());
    ASSERT_TRUE(n.Ok());
    Room room = two_in_a_room(n);
    ASSERT_TRUE(still_talking(n, room));
    for (int i = 0; i < 20; ++i) {
        room.a->client.SendState(room.a_fighter, std::vector<std::uint8_t>{1, 2, 3});
        room.a->client.Flush();
        n.Step();
    }
    ASSERT_TRUE(still_talking(n, room));
    TrafficCounters before = n.Server().Stats().traffic;
    EXPECT_GT(before.raw_received, 0u);
    EXPECT_GT(before.raw_sent, 0u);
    // Here the kernel sorts them onto a socket of their own when asked to.
    auto* enet = dynamic_cast<EnetServerTransport*>(&n.Server().Transport());
    ASSERT_NE(enet, nullptr);
    EXPECT_EQ(enet->SplitSockets(), GetParam());

    std::vector<std::uint8_t> forged(kRawHeaderBytes + 8, 0x11);
    UdpSocket sender;
    for (std::uint64_t token : {0ull, 1ull, 0x0123456789ABCDEFull}) {
        WriteRawHeader(forged.data(), token, 7);
        ASSERT_TRUE(sender.send_to(n.Port(), forged));
        n.Step();
    }
    n.RunFor(20);
    TrafficCounters after = n.Server().Stats().traffic;
    EXPECT_EQ(after.raw_dropped - before.raw_dropped, 3u);
    EXPECT_EQ(after.service_failures, 0u);
    EXPECT_TRUE(still_talking(n, room));
    EXPECT_EQ(room.a->Count(EventKind::Disconnected) + room.b->Count(EventKind::Disconnected), 0u);
}

INSTANTIATE_TEST_SUITE_P(SplitOrNot, EnetRelaySockets, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Split" : "OneSocket"; });

// ENet hands out a connect as soon as it reads one and leaves the rest of its socket for the next
// call: a relay that took one connect a round let a burst wait past the half-open reset.
TEST(EnetRelay, ABurstOfConnectsIsTakenInAFewRounds) {
    EnetServerOptions options;
    options.port = 0;
    options.max_per_address = 0;
    options.connect_guard.connects_per_second = 1e6;  // all from 127.0.0.1
    options.connect_guard.connect_burst = 1e6;
    std::string error;
    auto transport = EnetServerTransport::Open(options, error);
    ASSERT_NE(transport, nullptr) << error;
    std::string address = "127.0.0.1:" + std::to_string(transport->Port());
    RoomCoreSettings settings;
    settings.max_clients_per_address = settings.max_clients;
    RelayServer server(std::move(transport), settings, {});

    constexpr std::size_t kClients = 200;
    std::vector<std::unique_ptr<ClientTransport>> clients;
    std::vector<bool> connected(kClients, false);
    for (std::size_t i = 0; i < kClients; ++i) {
        DisconnectCause cause{};
        clients.push_back(EnetClientTransport::Open(address, 0, error, cause));
        ASSERT_NE(clients.back(), nullptr) << error;
    }
    std::vector<TransportEvent> events;
    int rounds = 0;
    for (; rounds < 100 && server.Stats().clients < kClients; ++rounds) {
        server.Service(1);
        for (std::size_t i = 0; i < kClients; ++i) {
            events.clear();
            clients[i]->Service(events);
            for (const TransportEvent& e : events)
                connected[i] = connected[i] || e.kind == TransportEventKind::Connected;
        }
    }
    EXPECT_EQ(server.Stats().clients, kClients) << "after " << rounds << " rounds";
    EXPECT_EQ(std::count(connected.begin(), connected.end(), true), static_cast<long>(kClients));
    EXPECT_EQ(server.Stats().traffic.half_open_reset, 0u);
}

// Once bundles go outside ENet, ENet's own keep-alive is slowed and the bundles are what says an
// end is alive: while both talk nobody is dropped; a client that goes quiet is ended by the relay
// (its room sees it leave); a relay that goes quiet is lost to the client that is left.
TEST(EnetRelay, AnEndWhoseRawBundlesStopIsDroppedAndOnlyThen) {
    constexpr std::uint32_t kSilentMs = 300;
    EnetServerOptions options;
    options.port = 0;
    options.raw_silent_ms = kSilentMs;
    std::string error;
    auto transport = EnetServerTransport::Open(options, error);
    ASSERT_NE(transport, nullptr) << error;
    std::string address = "127.0.0.1:" + std::to_string(transport->Port());
    RelayServer server(std::move(transport), {}, {});
    ClientSettings settings;
    settings.raw_silent_ms = kSilentMs;
    settings.ping_interval_ms = 50;  // the relay's answer is what a client alone in a room hears
    Peer a(settings), b(settings);
    bool serve = true, poll_a = true;
    std::int32_t fighters[2] = {0, 0};
    auto next_frame = std::chrono::steady_clock::now();
    auto run_until = [&](const std::function<bool()>& done, int limit_ms) {
        auto start = std::chrono::steady_clock::now();
        while (!done()) {
            auto now = std::chrono::steady_clock::now();
            if (now - start > std::chrono::milliseconds(limit_ms)) return false;
            if (serve) server.Service(1);
            // A frame loop: a state record and a flush every 16 ms.
            bool frame = now >= next_frame;
            if (frame) next_frame = now + std::chrono::milliseconds(16);
            for (Peer* p : {&a, &b}) {
                if (p == &a && !poll_a) continue;
                std::int32_t fighter = fighters[p == &b];
                if (frame && fighter != 0) p->client.SendState(fighter, std::vector<std::uint8_t>{1, 2, 3});
                if (frame) p->client.Flush();
                std::vector<Event> events = p->client.Poll();
                p->events.insert(p->events.end(), events.begin(), events.end());
            }
        }
        return true;
    };
    ASSERT_TRUE(a.client.Connect(address, "1.5"));
    ASSERT_TRUE(b.client.Connect(address, "1.5"));
    ASSERT_TRUE(run_until([&] { return a.client.IsConnected() && b.client.IsConnected(); }, 3000));
    RoomOptions room;
    room.max_players = 2;
    room.custom = {{kKey, kKey}};
    room.lobby_properties = {kKey};
    ASSERT_TRUE(a.client.CreateRoom(room));
    ASSERT_TRUE(run_until([&] { return a.client.InRoom(); }, 3000));
    ASSERT_TRUE(b.client.JoinRandomRoom({{kKey, kKey}}, 2));
    ASSERT_TRUE(run_until([&] { return b.client.InRoom(); }, 3000));
    fighters[0] = a.client.CreateObject("FighterOnline0", {}, {});
    fighters[1] = b.client.CreateObject("FighterOnline1", {}, {});

    // Talking for several thresholds: nobody goes.
    run_until([] { return false; }, 4 * kSilentMs);
    ASSERT_GT(server.Stats().traffic.raw_received, 0u);
    ASSERT_GT(server.Stats().traffic.raw_sent, 0u);
    EXPECT_EQ(a.Count(EventKind::Disconnected) + b.Count(EventKind::Disconnected), 0u);
    EXPECT_EQ(b.Count(EventKind::PlayerLeft), 0u);

    poll_a = false;
    auto quiet = std::chrono::steady_clock::now();
    ASSERT_TRUE(run_until([&] { return b.Count(EventKind::PlayerLeft) == 1; }, 10 * kSilentMs));
    EXPECT_GE(std::chrono::steady_clock::now() - quiet, std::chrono::milliseconds(kSilentMs));
    EXPECT_EQ(server.Stats().clients, 1u);

    serve = false;
    ASSERT_TRUE(run_until([&] { return b.Count(EventKind::Disconnected) == 1; }, 10 * kSilentMs));
    EXPECT_EQ(b.Last(EventKind::Disconnected)->cause, DisconnectCause::ConnectionLost);
}

TEST(RawDatagram, FramingIsCheckedBeforeUse) {
    std::vector<std::uint8_t> good(kRawHeaderBytes + 3, 0);
    WriteRawHeader(good.data(), 0xFEEDFACECAFEBEEFull, 0xFFFFFFFFu);
    std::uint64_t token = 0;
    std::uint32_t sequence = 0;
    std::span<const std::uint8_t> payload;
    ASSERT_TRUE(ParseRawBundle(good, token, sequence, payload));
    EXPECT_EQ(token, 0xFEEDFACECAFEBEEFull);
    EXPECT_EQ(sequence, 0xFFFFFFFFu);
    EXPECT_EQ(payload.size(), 3u);
    EXPECT_TRUE(SequenceAfter(0, 0xFFFFFFFFu));  // it wraps
    EXPECT_FALSE(SequenceAfter(5, 5));

    std::vector<std::uint8_t> wrong_magic = good;
    wrong_magic[3] = 'Q';
    std::vector<std::uint8_t> too_long(kRawHeaderBytes + kMaxRawPayloadBytes + 1, 0);
    WriteRawHeader(too_long.data(), 1, 1);
    auto offer = RawOffer(42);
    for (const std::vector<std::uint8_t>& bad :
         {std::vector<std::uint8_t>(good.begin(), good.begin() + kRawHeaderBytes), wrong_magic, too_long,
          std::vector<std::uint8_t>(offer.begin(), offer.end())})
        EXPECT_FALSE(ParseRawBundle(bad, token, sequence, payload)) << bad.size();
    ASSERT_TRUE(ParseRawOffer(offer, token));
    EXPECT_EQ(token, 42u);
    EXPECT_FALSE(ParseRawOffer(std::span<const std::uint8_t>(offer).first(kRawOfferBytes - 1), token));
    EXPECT_FALSE(ParseRawOffer(good, token));
}

// What a client transport does before its connect: asks the relay for a cookie from the host's
// own socket. True with the cookie once the relay answered.
bool FetchCookie(TestNet& n, ENetHost* host, const ENetAddress& server, std::uint32_t& cookie) {
    auto request = CookieRequest();
    ENetBuffer out{request.data(), request.size()};
    if (enet_socket_send(host->socket, &server, &out, 1) <= 0) return false;
    for (int tries = 0; tries < 200; ++tries) {
        n.Step();
        std::uint8_t reply[64];
        ENetBuffer in{reply, sizeof reply};
        ENetAddress sender{};
        int got = enet_socket_receive(host->socket, &sender, &in, 1);
        if (got > 0 && ParseCookieReply(std::span<const std::uint8_t>(reply, static_cast<std::size_t>(got)), cookie))
            return true;
    }
    return false;
}

// Connects that are never completed, from many addresses at once (127.0.0.2 and up are this
// machine too), more than the relay has slots: half of them with a cookie each address fetched
// for itself, half without. The guard drops those without, limits each address and hands the
// slots of half-open peers back, so a newcomer still gets in.
TEST(EnetRelay, AFloodOfHalfOpenConnectsLocksNobodyOut) {
    RoomCoreSettings settings;
    settings.max_clients = 100;
    TestNet n(Net::Enet, settings);
    ASSERT_TRUE(n.Ok());
    ENetAddress server{};
    ASSERT_EQ(enet_address_set_host_ip(&server, "127.0.0.1"), 0);
    server.port = n.Port();
    std::vector<ENetHost*> attackers;
    for (int a = 2; a < 42; ++a) {
        ENetAddress from{};
        ASSERT_EQ(enet_address_set_host_ip(&from, ("127.0.0." + std::to_string(a)).c_str()), 0);
        ENetHost* host = enet_host_create(&from, 80, 2, 0, 0);
        ASSERT_NE(host, nullptr);
        std::uint32_t cookie = 0;
        ASSERT_TRUE(FetchCookie(n, host, server, cookie));
        for (int k = 0; k < 40; ++k) {
            enet_host_connect(host, &server, 2, cookie);
            enet_host_connect(host, &server, 2, cookie + 1);
        }
        enet_host_flush(host);  // and never again: no connect is completed
        attackers.push_back(host);
    }
    n.RunFor(100);
    Peer& newcomer = n.Connected();
    EXPECT_TRUE(newcomer.client.IsConnected());
    TrafficCounters t = n.Server().Stats().traffic;
    EXPECT_GE(t.datagrams_filtered, 40u * 40u);  // the connects without a cookie at least
    EXPECT_GT(t.connects_limited, 0u);
    EXPECT_GT(t.half_open_reset, 0u);
    for (ENetHost* host : attackers) enet_host_destroy(host);
}

TEST(EnetRelay, AnOversizedPacketIsRefusedWithoutHarm) {
    TestNet n(Net::Enet);
    ASSERT_TRUE(n.Ok());
    Room room = two_in_a_room(n);

    // A host with ENet's default limits, as a hostile client would use.
    ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(host, nullptr);
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = n.Port();
    std::uint32_t cookie = 0;
    ASSERT_TRUE(FetchCookie(n, host, to, cookie));
    ENetPeer* peer = enet_host_connect(host, &to, 2, cookie);
    ASSERT_NE(peer, nullptr);
    bool connected = n.RunUntil([&] {
        ENetEvent e;
        while (enet_host_service(host, &e, 0) > 0)
            if (e.type == ENET_EVENT_TYPE_CONNECT) return true;
        return false;
    });
    ASSERT_TRUE(connected);
    std::vector<std::uint8_t> big(64 * 1024, 0x11);
    big[0] = static_cast<std::uint8_t>(MessageKind::Hello);
    ENetPacket* packet = enet_packet_create(big.data(), big.size(), ENET_PACKET_FLAG_RELIABLE);
    ASSERT_EQ(enet_peer_send(peer, 0, packet), 0);
    for (int i = 0; i < 100; ++i) {
        ENetEvent e;
        while (enet_host_service(host, &e, 0) > 0) {
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        }
        n.Step();
    }
    EXPECT_TRUE(still_talking(n, room));
    enet_peer_reset(peer);
    enet_host_destroy(host);
}

TEST(RelayRunner, StartsOnAFreePortRefusesATakenOneAndAnswersProbes) {
    RelayOptions options;
    options.port = 0;
    RelayRunner relay;
    ASSERT_TRUE(relay.Start(options)) << relay.Error();
    ASSERT_NE(relay.Port(), 0);
    std::string address = "127.0.0.1:" + std::to_string(relay.Port());

    RelayRunner second;
    options.port = relay.Port();
    EXPECT_FALSE(second.Start(options));
    EXPECT_NE(second.Error().find("in use"), std::string::npos) << second.Error();
    EXPECT_FALSE(second.Running());

    EXPECT_TRUE(RelayListening(address, 2000));
    UdpSocket silent;  // holds a port, answers nothing
    EXPECT_FALSE(RelayListening("127.0.0.1:" + std::to_string(silent.Port()), 300));

    Client c;
    ASSERT_TRUE(c.Connect(address, "1.5"));
    std::vector<Event> events;
    auto poll_until = [&](EventKind kind) {
        for (int i = 0; i < 3000; ++i) {
            auto got = c.Poll();
            events.insert(events.end(), got.begin(), got.end());
            for (const Event& e : events)
                if (e.kind == kind) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    ASSERT_TRUE(poll_until(EventKind::Connected));
    for (int i = 0; i < 1000 && relay.Stats().relay.clients != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(relay.Stats().relay.clients, 1u);  // the probe has gone, the client stays
    relay.Stop();
    EXPECT_FALSE(relay.Running());
    ASSERT_TRUE(poll_until(EventKind::Disconnected));
    EXPECT_EQ(events.back().cause, DisconnectCause::ServerShutdown);
    EXPECT_GE(relay.Stats().relay.messages_in, 3u);  // the probe, the hello, a ping
}

TEST(EnetClient, ReportsWhyItCouldNotConnect) {
    struct Case {
        std::string address;
        bool starts;
        DisconnectCause cause;
    };
    UdpSocket silent;
    std::vector<Case> cases = {
        {"127.0.0.1:" + std::to_string(silent.Port()), true, DisconnectCause::ServerUnreachable},
        {"kestrune.example:7777", false, DisconnectCause::InvalidAddress},
        {"127.0.0.1:99999", false, DisconnectCause::InvalidAddress},
        {"127.0.0.1:", false, DisconnectCause::InvalidAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        ClientSettings settings;
        settings.connect_timeout_ms = 300;
        Client client(settings);
        EXPECT_EQ(client.Connect(c.address, "1.5"), c.starts);
        std::vector<Event> events;
        for (int i = 0; i < 1000 && events.empty(); ++i) {
            events = client.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, EventKind::ConnectFailed);
        EXPECT_EQ(events[0].cause, c.cause);
        EXPECT_EQ(client.State(), ConnectionState::Disconnected);
    }
}

}  // namespace
}  // namespace kestrune::rooms::testing
