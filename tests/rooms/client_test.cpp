// The client on its own: what it refuses before sending, its round-trip estimate, its connect
// timeout, and how it ends a connection to a server that sends nonsense.
#include "rooms_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrune::rooms::testing {
namespace {

// Checks the client's own rules at its edges: which requests it turns down locally, how it
// measures delay, and how a connection fails, ends and starts again. Tests that need a working
// relay go through TestNet; the others drive a bare Client against a MemoryHub, where time moves
// only through Advance and the client acts when polled. Refusals show up as an empty result, 0 or
// false, while connection failures arrive as events.
const std::string kKey = "KestruneTypeGame0SizeRoom2";

TEST(Client, RefusesBadRequestsBeforeSendingThem) {
    TestNet n(Net::Memory);
    Peer& a = n.Connected();
    EXPECT_FALSE(a.client.Call(1, "SetStage", {}, false)) << "not in a room yet";
    EXPECT_EQ(a.client.CreateObject("FighterOnline0", {}, {}), 0);
    ASSERT_TRUE(n.EnterRoom(a, kKey));
    Peer& b = n.Connected();
    ASSERT_TRUE(n.EnterRoom(b, kKey));
    std::int32_t mine = a.client.CreateObject("FighterOnline0", {}, {});
    // The attempt refused before the room was entered used up no number: the first object of actor
    // 1 still gets 1001, and the next one 1002.
    EXPECT_EQ(mine, 1001);
    EXPECT_EQ(a.client.CreateObject("FighterOnline0", {}, {}), 1002);
    ASSERT_TRUE(n.RunUntil([&] { return b.Count(EventKind::ObjectCreated) == 2; }));

    struct Case {
        const char* what;
        Client& from;
        std::int32_t view;
        std::string method;
        std::vector<Value> args;
        bool sent;
    };
    // Ownership is judged by method as well as by view: b may call SyncMana on a's fighter but not
    // SyncHP. View 5 is a scene object, which any member may call. Each refused row breaks one
    // rule.
    std::vector<Case> cases = {
        {"owner's call", a.client, mine, "SyncHP", {mine, 50.0f}, true},
        {"the other fighter's mana", b.client, mine, "SyncMana", {mine, 20.0f}, true},
        {"someone else's object", b.client, mine, "SyncHP", {mine, 0.0f}, false},
        {"unknown view id", a.client, 3001, "SyncHP", {}, false},
        {"NaN argument", a.client, mine, "SyncHP", {std::numeric_limits<float>::quiet_NaN()}, false},
        {"string argument too long",
         a.client,
         mine,
         "SetSkinOnline",
         {std::string(kMaxStringArgumentLength + 1, 'x')},
         false},
        {"too many arguments", a.client, mine, "SetScale", std::vector<Value>(kMaxArguments + 1, 1.0f), false},
        {"method name with a newline", a.client, 5, "Set\nStage", {}, false},
        {"scene object, any member", b.client, 5, "SetStage", {std::int32_t{2}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A call that was accepted returns the sender's local copy; an empty result means that
        // nothing was sent and LastError says why.
        auto local = c.from.Call(c.view, c.method, c.args, false);
        EXPECT_EQ(local.has_value(), c.sent) << c.from.LastError();
        if (!c.sent) {
            EXPECT_FALSE(c.from.LastError().empty());
        }
    }
    EXPECT_EQ(a.client.CreateObject("FighterOnline0", {}, {}, 1), 0);  // only group 0
    EXPECT_EQ(a.client.CreateObject("", {}, {}), 0);
    EXPECT_EQ(a.client.CreateObject("FighterOnline0", {NAN, 0, 0}, {}), 0);
    EXPECT_FALSE(b.client.SendState(mine, std::vector<std::uint8_t>{1}));
    EXPECT_FALSE(a.client.SendState(mine, std::vector<std::uint8_t>(kMaxStateRecordBytes + 1, 0)));
    EXPECT_FALSE(b.client.SendState(5, std::vector<std::uint8_t>{1})) << "scene state is the master's";
    EXPECT_TRUE(a.client.SendState(5, std::vector<std::uint8_t>{1}));
    EXPECT_FALSE(a.client.JoinRandomRoom({}, 2)) << "already in a room";

    // Matches the rows marked as sent: b hears the owner's SyncHP, while a hears b's SyncMana and
    // SetStage. The wait after it gives the relay time to reject one of them, so zero rejections
    // show that it agrees with what the client let through.
    ASSERT_TRUE(n.RunUntil([&] { return b.Count(EventKind::RemoteCall) == 1 && a.Count(EventKind::RemoteCall) == 2; }));
    n.RunFor(50);
    EXPECT_EQ(a.Count(EventKind::RequestRejected) + b.Count(EventKind::RequestRejected), 0u);
}

TEST(Client, RoundTripFollowsTheLinkDelay) {
    MemoryNetwork network;
    network.one_way_delay_ms = 25;
    TestNet n(Net::Memory, {}, network);
    Peer& a = n.Connected();
    EXPECT_EQ(a.client.RoundTripMs(), 0);
    // The estimate stays 0 until a first measurement has come back; with 25 ms each way that gives
    // 25 + 25 = 50.
    ASSERT_TRUE(n.RunUntil([&] { return a.client.RoundTripMs() > 0; }));
    EXPECT_EQ(a.client.RoundTripMs(), 50);
}

TEST(Client, GivesUpOnAServerThatNeverAnswers) {
    MemoryHub hub;
    // Must stay in scope although it is not used again, because it keeps the listener alive for
    // the client to connect to.
    auto silent = hub.Listen();  // listening, but nobody services it
    ClientSettings settings;
    settings.connect_timeout_ms = 300;
    Client c(settings);
    ASSERT_TRUE(c.Connect(hub, "1.5"));
    std::vector<Event> events;
    // 400 steps of 1 ms run past the 300 ms timeout in hub time, so the test does not wait in real
    // time and still ends if no event comes.
    for (int i = 0; i < 400 && events.empty(); ++i) {
        hub.Advance(1);
        events = c.Poll();
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::ConnectFailed);
    EXPECT_EQ(events[0].cause, DisconnectCause::ServerUnreachable);
    EXPECT_GE(hub.NowMs(), 300u);
}

// The test plays the server by hand: it takes the connection, answers with a Welcome, and then
// sends a room message that is cut short.
TEST(Client, EndsTheConnectionWhenTheServerSendsSomethingItCannotDecode) {
    MemoryHub hub;
    auto server = hub.Listen();
    Client c;
    ASSERT_TRUE(c.Connect(hub, "1.5"));
    std::vector<TransportEvent> at_server;
    std::vector<Event> events;
    ConnectionId id = 0;
    for (int i = 0; i < 10; ++i) {
        hub.Advance(1);
        server->Service(0, at_server);
        for (const auto& e : at_server)
            if (e.kind == TransportEventKind::Connected) id = e.connection;
        auto got = c.Poll();
        events.insert(events.end(), got.begin(), got.end());
    }
    // id keeps its starting value 0 unless the server saw a Connected event, and the sends below
    // need a real connection.
    ASSERT_NE(id, 0u);
    EXPECT_EQ(c.State(), ConnectionState::Authenticating);  // its hello is waiting at the server
    server->Send(id, kReliableChannel, Encode(Welcome{}));
    for (int i = 0; i < 3; ++i) {
        hub.Advance(1);
        auto got = c.Poll();
        events.insert(events.end(), got.begin(), got.end());
    }
    ASSERT_TRUE(c.IsConnected());
    // A valid message with its last byte removed: its kind is still readable, but decoding runs
    // out of data before the end.
    std::vector<std::uint8_t> bad = Encode(JoinedRoom{"room-1", 1, 1, 2, {}, {1}});
    bad.pop_back();
    server->Send(id, kReliableChannel, bad);
    for (int i = 0; i < 3; ++i) {
        hub.Advance(1);
        auto got = c.Poll();
        events.insert(events.end(), got.begin(), got.end());
    }
    // The events from all three polling loops are gathered in one list, so the size of 2 also
    // rules out a joined-room event from the cut message.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, EventKind::Connected);
    EXPECT_EQ(events[1].kind, EventKind::Disconnected);
    EXPECT_EQ(events[1].cause, DisconnectCause::ServerProtocolError);
    EXPECT_EQ(c.State(), ConnectionState::Disconnected);
}

TEST(Client, CanConnectAgainAfterADisconnect) {
    TestNet n(Net::Memory);
    Peer& a = n.Connected();
    ASSERT_TRUE(n.EnterRoom(a, kKey));
    a.client.Disconnect();
    // Checked with no step in between: Disconnect clears the room and the actor number at once,
    // without waiting for the relay.
    EXPECT_FALSE(a.client.InRoom());
    EXPECT_EQ(a.client.ActorNumber(), 0);
    ASSERT_TRUE(n.StartConnect(a, "1.5"));
    // The peer's events carry over from its first session, so the second connect is the one that
    // brings the count to 2.
    ASSERT_TRUE(n.RunUntil([&] { return a.Count(EventKind::Connected) == 2; }));
    ASSERT_TRUE(n.EnterRoom(a, kKey));
    EXPECT_EQ(a.client.ActorNumber(), 1);  // a new room: the old one went when it emptied
}

}  // namespace
}  // namespace kestrune::rooms::testing
