// Two and three clients through the relay, over the in-memory transport and over ENet on
// 127.0.0.1: matchmaking, partitions, serial matching, the join history, leavers, the master
// client, ownership of state records, floods and bad messages.
#include "rooms_harness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrune::rooms::testing {
namespace {

// Plays whole sessions through a relay, with each TEST_P run once per transport. A test builds its
// TestNet through net(), adds peers, has them enter rooms, and then waits with RunUntil for events
// to pile up in each peer before it asserts on them. Where the point is that something must not
// arrive, it uses RunFor, since absence can only be checked after a fixed stretch of time. RawPeer
// sends hand-encoded messages, so it can put requests on the wire that the client would refuse to
// send.
const std::string kKey = "KestruneTypeGame0SizeRoom2";
// Both ids lie far below those of objects that players create, which start at actor *
// kViewIdsPerActor + 1 (1001 for actor 1), so the two kinds cannot clash.
constexpr std::int32_t kRoomManagerView = 1;  // scene objects of the online fight scene
constexpr std::int32_t kGameManagerView = 2;

class Scenario : public ::testing::TestWithParam<Net> {
protected:
    // Builds a fresh network for the current transport and drops the one before it, so a reference
    // from an earlier call dangles after a second call. The check uses ADD_FAILURE because the
    // ASSERT macros return void and cannot be used in a function that returns a value; the test
    // therefore carries on after a failed start.
    TestNet& net(RoomCoreSettings settings = {}) {
        net_ = std::make_unique<TestNet>(GetParam(), std::move(settings));
        if (!net_->Ok()) ADD_FAILURE() << "no relay";
        return *net_;
    }
    std::unique_ptr<TestNet> net_;
};

// Flattens creations and calls into one list of strings, so a single comparison checks their order
// across both kinds. Every event that is not an ObjectCreated is taken to be a call, so pass in
// only those two kinds.
std::vector<std::string> methods(const std::vector<const Event*>& events) {
    std::vector<std::string> out;
    for (const Event* e : events)
        out.push_back(e->kind == EventKind::ObjectCreated ? "created " + e->template_name : e->method);
    return out;
}

// The first player finds no room and creates one; the second must land in that same room by random
// matching alone, without being told its name.
TEST_P(Scenario, TwoPhonesMeetThroughTheGamesMatchmaking) {
    TestNet& n = net();
    Peer& a = n.AddPeer();
    EXPECT_EQ(a.client.State(), ConnectionState::Disconnected);
    ASSERT_TRUE(n.StartConnect(a, "1.5"));
    EXPECT_EQ(a.client.State(), ConnectionState::Connecting);
    ASSERT_TRUE(n.RunUntil([&] { return a.client.IsConnected(); }));
    EXPECT_EQ(a.Count(EventKind::Connected), 1u);
    EXPECT_STREQ(ConnectionStateName(a.client.State()), "ConnectedToMaster");

    ASSERT_TRUE(n.EnterRoom(a, kKey));
    EXPECT_EQ(a.Count(EventKind::JoinRandomFailed), 1u);  // nobody there yet: it created the room
    EXPECT_TRUE(a.client.IsMaster());
    EXPECT_EQ(a.client.RoomProperties().at(kKey), kKey);

    Peer& b = n.Connected("1.5");
    ASSERT_TRUE(n.EnterRoom(b, kKey));
    EXPECT_EQ(b.Count(EventKind::JoinRandomFailed), 0u);
    EXPECT_EQ(b.client.RoomName(), a.client.RoomName());
    EXPECT_FALSE(b.client.IsMaster());
    // Actor numbers follow the order of joining and start at 1, so the creator is 1 and the second
    // player 2.
    EXPECT_EQ(b.client.ActorNumber(), 2);
    EXPECT_EQ(b.client.Players(), (std::vector<std::int32_t>{1, 2}));
    // b being in the room does not mean a has heard of it yet: the notice to a travels separately,
    // so it is waited for.
    ASSERT_TRUE(n.RunUntil([&] { return a.Count(EventKind::PlayerEntered) == 1; }));
    EXPECT_EQ(a.Last(EventKind::PlayerEntered)->actor, 2);
}

// The order of entry matters. The rooms of the other version and the other kind already exist when
// b looks for one, so b reaching a's room shows that matching picks the right partition and not
// just any room with a free place.
TEST_P(Scenario, VersionsAndRoomKindsPartitionAndAFullRoomMakesTheNextOneCreate) {
    TestNet& n = net();
    Peer& a = n.Connected("1.5");
    ASSERT_TRUE(n.EnterRoom(a, kKey));
    Peer& other_version = n.Connected("1.6");
    ASSERT_TRUE(n.EnterRoom(other_version, kKey));
    Peer& other_kind = n.Connected("1.5");
    ASSERT_TRUE(n.EnterRoom(other_kind, "KestruneTypeGame1SizeRoom2"));
    Peer& b = n.Connected("1.5");
    ASSERT_TRUE(n.EnterRoom(b, kKey));
    Peer& late = n.Connected("1.5");  // a's room is full now
    ASSERT_TRUE(n.EnterRoom(late, kKey));

    EXPECT_NE(other_version.client.RoomName(), a.client.RoomName());
    EXPECT_NE(other_kind.client.RoomName(), a.client.RoomName());
    EXPECT_EQ(b.client.RoomName(), a.client.RoomName());
    EXPECT_NE(late.client.RoomName(), a.client.RoomName());
    EXPECT_EQ(late.Count(EventKind::JoinRandomFailed), 1u);
    EXPECT_TRUE(late.client.IsMaster());
}

// The last argument of Call decides whether the relay keeps the call for later joiners. Four calls
// here pass true and three pass false; b must get the four and the object creation, in the order a
// made them.
TEST_P(Scenario, ALateJoinerGetsTheJoinHistoryInOrderAndNothingThatWasNotBuffered) {
    TestNet& n = net();
    Peer& a = n.Connected();
    ASSERT_TRUE(n.EnterRoom(a, kKey));

    auto local = a.client.Call(kRoomManagerView, "SetActivePositionPlayer", {}, true);
    ASSERT_TRUE(local.has_value());  // the sender's own copy, to run at once
    EXPECT_EQ(local->method, "SetActivePositionPlayer");
    EXPECT_EQ(local->actor, 1);
    std::int32_t fighter = a.client.CreateObject("FighterOnline3", {-3, 0, 0}, {0, 0, 0, 1});
    // The first object of actor 1: 1 * kViewIdsPerActor + 1.
    EXPECT_EQ(fighter, 1001);
    EXPECT_TRUE(a.client.IsMine(fighter));
    ASSERT_TRUE(
        a.client.Call(fighter, "SetIDStartPositionAndSkin", {fighter, std::int32_t{0}, std::string("NiceBoy")}, true));
    ASSERT_TRUE(a.client.Call(fighter, "SetSkinOnline", {fighter, std::int32_t{2}}, true));
    ASSERT_TRUE(a.client.Call(kGameManagerView, "SetStage", {std::int32_t{4}}, true));
    // These three pass false, so they must be missing from the history b gets below.
    ASSERT_TRUE(a.client.Call(fighter, "SetBoolAnimator", {fighter, std::int32_t{12345}, true}, false));
    ASSERT_TRUE(a.client.Call(fighter, "SyncHP", {fighter, 80.0f}, false));
    ASSERT_TRUE(a.client.Call(kGameManagerView, "SetCountReady", {}, false));
    n.RunFor(50);
    EXPECT_EQ(a.Count(EventKind::RemoteCall), 0u);  // its own calls never come back to it

    Peer& b = n.Connected();
    ASSERT_TRUE(n.EnterRoom(b, kKey));
    // A fixed wait, not a wait for five events: it gives an unbuffered call that was replayed by
    // mistake time to show up and break the exact comparison.
    n.RunFor(100);
    auto history = replay_events(b);
    EXPECT_EQ(methods(history), (std::vector<std::string>{"SetActivePositionPlayer", "created FighterOnline3",
                                                          "SetIDStartPositionAndSkin", "SetSkinOnline", "SetStage"}));
    ASSERT_EQ(history.size(), 5u);
    EXPECT_EQ(history[1]->view_id, fighter);
    EXPECT_EQ(history[1]->actor, 1);
    EXPECT_EQ(history[1]->position, (Vec3{-3, 0, 0}));
    EXPECT_EQ(history[2]->args, (std::vector<Value>{fighter, std::int32_t{0}, std::string("NiceBoy")}));
    EXPECT_EQ(b.client.OwnerOf(fighter), 1);
    EXPECT_FALSE(b.client.IsMine(fighter));

    // From now on b hears a's live calls, reliably and in order.
    for (int hp = 79; hp >= 70; --hp) a.client.Call(fighter, "SyncHP", {fighter, static_cast<float>(hp)}, false);
    // 14 is the 4 replayed calls plus the 10 live ones; the replayed creation is counted as
    // ObjectCreated, not as a call.
    ASSERT_TRUE(n.RunUntil([&] { return b.Count(EventKind::RemoteCall) == 14; }));
    // Reads the last ten events, which must all be calls: i = 0 is the first SyncHP with 79 and i
    // = 9 the last with 70, so a lost or swapped call changes a value.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(std::get<float>(b.events[b.events.size() - 10 + i].args[1]), 79.0f - i);
}

TEST_P(Scenario, ALeaversObjectsGoAndItsHistoryIsNotReplayedAndTheMasterIsHandedOn) {
    TestNet& n = net();
    Peer& a = n.Connected();
    ASSERT_TRUE(n.EnterRoom(a, kKey, 3));
    std::int32_t a_fighter = a.client.CreateObject("FighterOnline0", {-3, 0, 0}, {});
    a.client.Call(a_fighter, "SetIDStartPositionAndSkin", {a_fighter, std::int32_t{0}, std::string("NiceBoy")}, true);
    a.client.Call(kRoomManagerView, "SetActivePositionPlayer", {}, true);
    Peer& b = n.Connected();
    ASSERT_TRUE(n.EnterRoom(b, kKey, 3));
    std::int32_t b_fighter = b.client.CreateObject("FighterOnline1", {3, 0, 0}, {});
    b.client.Call(b_fighter, "SetSkinOnline", {b_fighter, std::int32_t{1}}, true);
    // b must have both of a's buffered calls and a must have b's one call before the mark below is
    // taken; otherwise late calls would mix with the events of the departure.
    ASSERT_TRUE(n.RunUntil([&] { return b.Count(EventKind::RemoteCall) == 2 && a.Count(EventKind::RemoteCall) == 1; }));

    std::size_t before = b.events.size();
    a.client.Disconnect();
    // MasterSwitched is the last of the three departure events, so once it has come the other two
    // must be there as well.
    ASSERT_TRUE(n.RunUntil([&] { return b.Count(EventKind::MasterSwitched) == 1; }));
    std::vector<EventKind> after;
    for (std::size_t i = before; i < b.events.size(); ++i) after.push_back(b.events[i].kind);
    EXPECT_EQ(after,
              (std::vector<EventKind>{EventKind::ObjectDestroyed, EventKind::PlayerLeft, EventKind::MasterSwitched}));
    EXPECT_EQ(b.events[before].view_id, a_fighter);
    EXPECT_EQ(b.Last(EventKind::PlayerLeft)->actor, 1);
    EXPECT_TRUE(b.Last(EventKind::MasterSwitched)->is_master);
    EXPECT_TRUE(b.client.IsMaster());
    EXPECT_FALSE(b.client.KnowsView(a_fighter));
    EXPECT_EQ(a.Last(EventKind::Disconnected)->cause, DisconnectCause::ClientDisconnect);

    Peer& c = n.Connected();
    ASSERT_TRUE(n.EnterRoom(c, kKey, 3));
    n.RunFor(100);
    // The call a made on the scene object is gone too, although that object was not a's own:
    // history is dropped by who sent it, not by the view it names.
    EXPECT_EQ(methods(replay_events(c)), (std::vector<std::string>{"created FighterOnline1", "SetSkinOnline"}));
    // The newcomer is actor 3, because the number 1 is not given out again after a leaves.
    EXPECT_EQ(c.client.Players(), (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(c.client.MasterActor(), 2);
}

TEST_P(Scenario, StateRecordsReachTheOthersOnlyFromTheObjectsOwner) {
    TestNet& n = net();
    Peer& a = n.Connected();
    ASSERT_TRUE(n.EnterRoom(a, kKey));
    std::int32_t fighter = a.client.CreateObject("FighterOnline0", {}, {});
    // The client refuses to send state for an object it does not own, as checked further down, so
    // only a raw peer can show that the relay drops such a record itself.
    RawPeer& raw = n.RawInService();
    raw.Send(Encode(JoinRandom{{{kKey, kKey}}, 2}));
    ASSERT_TRUE(n.RunUntil([&] { return raw.Got(MessageKind::JoinedRoom) && raw.Got(MessageKind::ObjectCreated); }));

    raw.Send(Encode(StateRecord{fighter, {9, 9, 9}}), kStateChannel);  // not its object
    raw.Send(Encode(CreateObject{2001, "FighterOnline1", {}, {}, 0}));
    // Lets the relay register object 2001 first. A state record that overtook the creation would
    // name an object without an owner. The raw peer is actor 2, so 2001 is the first id of its
    // range.
    n.RunFor(50);
    raw.Send(Encode(StateRecord{2001, {7, 7}}), kStateChannel);  // its own
    ASSERT_TRUE(n.RunUntil([&] { return a.Count(EventKind::StateRecord) == 1; }));
    // Extra time for the foreign record to turn up late, so that the count of 1 means it was
    // dropped and not merely slow.
    n.RunFor(50);
    EXPECT_EQ(a.Count(EventKind::StateRecord), 1u);
    EXPECT_EQ(a.Last(EventKind::StateRecord)->view_id, 2001);
    EXPECT_EQ(a.Last(EventKind::StateRecord)->record, (std::vector<std::uint8_t>{7, 7}));
    EXPECT_FALSE(a.client.SendState(2001, std::vector<std::uint8_t>{1}));  // refused before sending
    EXPECT_FALSE(raw.disconnected);                                        // dropped, not punished

    // The owner's stream: the newest record wins.
    for (std::uint8_t i = 1; i <= 5; ++i) a.client.SendState(fighter, std::vector<std::uint8_t>{i});
    a.client.Flush();
    ASSERT_TRUE(n.RunUntil([&] {
        // Searches from the newest message back, and the first one that decodes as a RelayedState
        // decides. If that is still record 4, the answer is false and the wait goes on.
        for (auto it = raw.received.rbegin(); it != raw.received.rend(); ++it) {
            RelayedState s;
            if (Decode(*it, s) == DecodeError::None) return s.data == std::vector<std::uint8_t>{5};
        }
        return false;
    }));
}

TEST_P(Scenario, AFloodIsCutOffWhileTheOtherRoomMemberIsUnaffected) {
    TestNet& n = net();
    Peer& a = n.Connected();
    ASSERT_TRUE(n.EnterRoom(a, kKey));
    // Our client holds back what the relay has not acknowledged, so the flood is sent by hand.
    RawPeer& flooder = n.RawInService();
    flooder.Send(Encode(JoinRandom{{{kKey, kKey}}, 2}));
    ASSERT_TRUE(n.RunUntil([&] { return flooder.Got(MessageKind::JoinedRoom); }));
    JoinedRoom joined;
    // Stops at the first message that decodes as JoinedRoom, leaving the flooder's actor number in
    // joined for the id below.
    for (const auto& b : flooder.received)
        if (Decode(b, joined) == DecodeError::None) break;
    // The first id in the flooder's own range. With its own object as the target, the calls are
    // cut off for their rate and not refused for ownership.
    std::int32_t fighter = joined.actor * kViewIdsPerActor + 1;
    flooder.Send(Encode(rooms::CreateObject{fighter, "FighterOnline1", {}, {}, 0}));
    for (int i = 0; i < 3000 && !flooder.disconnected; ++i) {
        flooder.Send(Encode(RemoteCall{fighter, "SetBoolAnimator", {fighter, std::int32_t{i}, true}, false}));
        // Stepping only once per 100 calls makes them reach the relay in bursts, while still
        // giving the disconnect a chance to be seen and end the loop early.
        if (i % 100 == 0) n.Step();
    }
    ASSERT_TRUE(n.RunUntil([&] { return flooder.disconnected; }));
    EXPECT_EQ(flooder.code, static_cast<std::uint32_t>(DisconnectCause::RateLimit));
    ASSERT_TRUE(n.RunUntil([&] { return a.Count(EventKind::PlayerLeft) == 1; }));
    EXPECT_GE(a.Count(EventKind::RemoteCall), 500u);  // what came within the limit got through
    EXPECT_EQ(a.Count(EventKind::ObjectDestroyed), 1u);

    EXPECT_TRUE(a.client.InRoom());
    EXPECT_TRUE(a.client.IsMaster());
    // Created after the flood and before b joins, so b receiving it shows that the room still
    // takes new objects and replays them.
    a.client.CreateObject("FighterOnline0", {}, {});
    Peer& b = n.Connected();
    ASSERT_TRUE(n.EnterRoom(b, kKey));
    EXPECT_EQ(b.client.RoomName(), a.client.RoomName());
    ASSERT_TRUE(n.RunUntil([&] { return b.Count(EventKind::ObjectCreated) == 1; }));
}

TEST_P(Scenario, MalformedAndTruncatedMessagesEndOnlyTheirSender) {
    TestNet& n = net();
    Peer& a = n.Connected();
    ASSERT_TRUE(n.EnterRoom(a, kKey));
    auto create = Encode(CreateRoom{2, {{kKey, kKey}}, {kKey}, true, true});
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool after_hello;
        DisconnectCause cause;
    };
    // The third case is a well-formed message sent before any hello, so its cause is a protocol
    // violation; the others cannot be decoded and count as malformed.
    std::vector<Case> cases = {
        {{0xFF, 0x00, 0x13}, true, DisconnectCause::MalformedMessage},
        {std::vector<std::uint8_t>(create.begin(), create.end() - 4), true, DisconnectCause::MalformedMessage},
        {Encode(RemoteCall{1, "SetStage", {}, false}), false, DisconnectCause::ProtocolViolation},
    };
    // Over ENet the sender's own host refuses a packet this large; in memory it reaches the server.
    if (n.Kind() == Net::Memory)
        cases.push_back({std::vector<std::uint8_t>(kMaxMessageBytes + 10, 8), true, DisconnectCause::MalformedMessage});
    // Holds one entry per case in the same order, since the checks below pair raws[i] with
    // cases[i]. The pointers must stay valid while further raw peers are added.
    std::vector<RawPeer*> raws;
    for (const Case& c : cases) {
        RawPeer& r = c.after_hello ? n.RawInService() : n.AddRaw();
        ASSERT_TRUE(n.RunUntil([&] { return r.connected; }));
        r.Send(c.bytes);
        raws.push_back(&r);
    }
    ASSERT_TRUE(
        n.RunUntil([&] { return std::all_of(raws.begin(), raws.end(), [](RawPeer* r) { return r->disconnected; }); }));
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(raws[i]->code, static_cast<std::uint32_t>(cases[i].cause)) << "case " << i;
    EXPECT_TRUE(a.client.InRoom());

    Peer& b = n.Connected();
    ASSERT_TRUE(n.EnterRoom(b, kKey));
    EXPECT_EQ(b.client.RoomName(), a.client.RoomName());
    // Only a and b are left: the ended senders no longer take up places in the relay's count.
    EXPECT_EQ(n.Server().Stats().clients, 2u);
}

// The total limit of 4 still has room when the third client comes, so the per-address limit of 2
// is what refuses it. An empty version, by contrast, fails at the client before a connection is
// started.
TEST_P(Scenario, RefusedConnectionsNameTheirCause) {
    RoomCoreSettings settings;
    settings.max_clients = 4;
    settings.max_clients_per_address = 2;
    TestNet& n = net(settings);
    n.Connected();
    n.Connected();
    Peer& third = n.Connected();
    EXPECT_EQ(third.Last(EventKind::ConnectFailed)->cause, DisconnectCause::AddressLimit);
    EXPECT_EQ(third.client.State(), ConnectionState::Disconnected);

    Peer& bad_version = n.AddPeer();
    EXPECT_FALSE(n.StartConnect(bad_version, ""));
    EXPECT_FALSE(bad_version.client.LastError().empty());
}

// The generator names each run after its transport. GoogleTest needs these names to be unique,
// non-empty and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Rooms, Scenario, ::testing::Values(Net::Memory, Net::Enet),
                         [](const ::testing::TestParamInfo<Net>& info) { return std::string(net_name(info.param)); });

}  // namespace
}  // namespace kestrune::rooms::testing
