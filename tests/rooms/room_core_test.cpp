// The room core without sockets: matching, view ids, ownership, the replay cache and its clean-up,
// master hand-over, rate limits, cache cap, connection limits and protocol errors.
#include "rooms/relay/room_core.h"
#include "rooms/protocol.h"
#include "rooms_printers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrune::rooms {
namespace {

const std::string kKey = "KestruneTypeGame0SizeRoom2";

class CoreTest : public ::testing::Test {
protected:
    void Start(RoomCoreSettings settings = {}) { core = std::make_unique<RoomCore>(std::move(settings)); }
    void SetUp() override { Start(); }

    void apply() {
        for (Outgoing& m : out.messages) inbox[m.to].push_back(std::move(m.bytes));
        for (const Kick& k : out.kicks) kicks[k.client] = k.cause;
        creates.insert(creates.end(), out.directory_creates.begin(), out.directory_creates.end());
        changed.insert(changed.end(), out.changed_rooms.begin(), out.changed_rooms.end());
        out.Clear();
    }
    void Connect(ClientId id, const std::string& address = "127.0.0.1") {
        core->Connect(id, address, now, out);
        apply();
    }
    void Send(ClientId id, const std::vector<std::uint8_t>& bytes, int channel = -1) {
        std::uint8_t ch =
            channel >= 0 ? static_cast<std::uint8_t>(channel) : ChannelOf(static_cast<MessageKind>(bytes.at(0)));
        core->Receive(id, ch, bytes, now, out);
        apply();
    }
    void hello(ClientId id, const std::string& version = "1.5") {
        Connect(id);
        Send(id, Encode(Hello{kProtocolMagic, kProtocolVersion, version}));
    }
    void create(ClientId id, std::uint8_t max = 2, Properties custom = {{kKey, kKey}},
                std::vector<std::string> lobby = {kKey}, bool visible = true) {
        Send(id, Encode(CreateRoom{max, std::move(custom), std::move(lobby), visible, true}));
    }
    void Join(ClientId id, Properties expected = {{kKey, kKey}}, std::uint8_t max = 2) {
        Send(id, Encode(JoinRandom{std::move(expected), max}));
    }
    // A room of `ids` in order: the first creates it, the others join.
    void RoomOf(std::vector<ClientId> ids, std::uint8_t max = 4) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            hello(ids[i]);
            if (i == 0) create(ids[i], max);
            else Join(ids[i], {{kKey, kKey}}, max);
        }
    }
    void Call(ClientId id, std::int32_t view, const std::string& method, bool buffered = false) {
        Send(id, Encode(RemoteCall{view, method, {std::int32_t{view}, 1.0f}, buffered}));
    }

    template <class M>
    std::vector<M> Got(ClientId id) const {
        std::vector<M> result;
        auto it = inbox.find(id);
        if (it == inbox.end()) return result;
        for (const auto& b : it->second) {
            M m;
            if (Decode(b, m) == DecodeError::None) result.push_back(m);
        }
        return result;
    }
    std::vector<MessageKind> kinds(ClientId id) const {
        std::vector<MessageKind> result;
        auto it = inbox.find(id);
        if (it != inbox.end())
            for (const auto& b : it->second) result.push_back(static_cast<MessageKind>(b.at(0)));
        return result;
    }
    DisconnectCause kicked(ClientId id) const {
        auto it = kicks.find(id);
        return it == kicks.end() ? DisconnectCause::None : it->second;
    }

    std::unique_ptr<RoomCore> core;
    std::uint64_t now = 1000;
    CoreOutput out;
    std::map<ClientId, std::vector<std::vector<std::uint8_t>>> inbox;
    std::map<ClientId, DisconnectCause> kicks;
    std::vector<DirectoryCreate> creates;  // handed to the room directory
    std::vector<std::string> changed;      // rooms reported to it
};

// Overloaded, the relay keeps what it holds: no new clients, no new rooms, but an open room fills.
TEST_F(CoreTest, WhileRefusingNewRoomsTheRoomsItHoldsCarryOn) {
    hello(1);
    create(1);
    hello(2);
    core->SetRefusingNewRooms(true);
    hello(3);
    EXPECT_EQ(kicked(3), DisconnectCause::ServerFull);
    create(2, 2, {{"other", "x"}}, {"other"});
    ASSERT_EQ(Got<CreateRoomFailed>(2).size(), 1u);
    EXPECT_EQ(Got<CreateRoomFailed>(2)[0].reason, "server full");
    Join(2);
    EXPECT_EQ(Got<JoinedRoom>(2).size(), 1u);
    EXPECT_EQ(core->RoomCount(), 1u);
    core->SetRefusingNewRooms(false);
    hello(4);
    EXPECT_EQ(kicked(4), DisconnectCause::None);
}

TEST_F(CoreTest, ClientsOfDifferentVersionsNeverMeet) {
    hello(1, "1.5");
    create(1);
    hello(2, "1.6");
    Join(2);
    EXPECT_EQ(Got<JoinRandomFailed>(2).size(), 1u);
    hello(3, "1.5");
    Join(3);
    ASSERT_EQ(Got<JoinedRoom>(3).size(), 1u);
    EXPECT_EQ(Got<JoinedRoom>(3)[0].room_name, Got<JoinedRoom>(1)[0].room_name);
}

TEST_F(CoreTest, RandomJoinMatchesOnlyLobbyListedPropertiesExactly) {
    struct Case {
        const char* what;
        Properties custom;
        std::vector<std::string> lobby;
        std::uint8_t room_max;
        bool visible;
        bool closed;
        Properties expected;
        std::uint8_t expected_max;
        bool joins;
    };
    const Properties key{{kKey, kKey}};
    const std::vector<std::string> listed{kKey};
    std::vector<Case> cases = {
        {"same key", key, listed, 2, true, false, key, 2, true},
        {"any size asked", key, listed, 2, true, false, key, 0, true},
        {"no expectation", key, listed, 2, true, false, {}, 0, true},
        {"more room properties than asked", {{kKey, kKey}, {"extra", "1"}}, listed, 2, true, false, key, 2, true},
        {"other kind number", key, listed, 2, true, false, {{kKey, "KestruneTypeGame1SizeRoom2"}}, 2, false},
        {"key not listed for the lobby", key, {}, 2, true, false, key, 2, false},
        {"other room size", key, listed, 3, true, false, key, 2, false},
        {"invisible room", key, listed, 2, false, false, key, 2, false},
        {"closed room", key, listed, 2, true, true, key, 2, false},
        {"full room", key, listed, 1, true, false, key, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        inbox.clear();
        hello(1);
        create(1, c.room_max, c.custom, c.lobby, c.visible);
        ASSERT_EQ(Got<JoinedRoom>(1).size(), 1u);
        if (c.closed) Send(1, Encode(CloseRoom{}));
        hello(2);
        Join(2, c.expected, c.expected_max);
        EXPECT_EQ(Got<JoinedRoom>(2).size(), c.joins ? 1u : 0u);
        EXPECT_EQ(Got<JoinRandomFailed>(2).size(), c.joins ? 0u : 1u);
    }
}

TEST_F(CoreTest, SerialMatchingFillsTheOldestOpenRoomFirst) {
    hello(1);
    create(1, 3);
    hello(2);
    create(2, 4);  // of another size, so a room of its own
    for (ClientId id : {3u, 4u, 5u}) {
        hello(id);
        Join(id, {{kKey, kKey}}, 0);
    }
    std::string first = Got<JoinedRoom>(1)[0].room_name, second = Got<JoinedRoom>(2)[0].room_name;
    EXPECT_EQ(Got<JoinedRoom>(3)[0].room_name, first);
    EXPECT_EQ(Got<JoinedRoom>(4)[0].room_name, first);
    EXPECT_EQ(Got<JoinedRoom>(5)[0].room_name, second);  // the first is full now
    EXPECT_EQ(Got<JoinedRoom>(4)[0].actors, (std::vector<std::int32_t>{1, 2, 3}));
}

// Two players ask for a room at the same moment: both random joins fail, both create. The second
// create finds the first one's room open with the same options and joins it.
TEST_F(CoreTest, ASecondCreateLikeAnOpenRoomJoinsIt) {
    hello(1);
    hello(2);
    Join(1);
    Join(2);
    ASSERT_EQ(Got<JoinRandomFailed>(1).size(), 1u);
    ASSERT_EQ(Got<JoinRandomFailed>(2).size(), 1u);
    create(1);
    create(2);
    ASSERT_EQ(Got<JoinedRoom>(2).size(), 1u);
    EXPECT_EQ(Got<JoinedRoom>(2)[0].room_name, Got<JoinedRoom>(1)[0].room_name);
    EXPECT_EQ(Got<JoinedRoom>(2)[0].actors, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(core->RoomCount(), 1u);

    // Options that differ in one way, or a closed room, still give a room of its own. Each case:
    // one client makes a room of a key of its own, a second asks for one like it but for that.
    struct Case {
        const char* what;
        bool sameKey, sameSize, listed, closeFirst, sameVersion;
    };
    const Case cases[] = {
        {"another key", false, true, true, false, true},
        {"another size", true, false, true, false, true},
        {"the key not listed for the lobby", true, true, false, false, true},
        {"the open room closed", true, true, true, true, true},
        {"another version", true, true, true, false, false},
    };
    ClientId id = 10;
    for (const Case& c : cases) {
        ClientId first = id++, second = id++;
        std::string key = "key" + std::to_string(first), other = c.sameKey ? key : key + "b";
        hello(first);
        create(first, 2, {{key, key}}, {key});
        if (c.closeFirst) Send(first, Encode(CloseRoom{}));
        hello(second, c.sameVersion ? "1.5" : "1.6");
        create(second, c.sameSize ? 2 : 3, {{other, other}},
               c.listed ? std::vector<std::string>{other} : std::vector<std::string>{});
        ASSERT_EQ(Got<JoinedRoom>(second).size(), 1u) << c.what;
        EXPECT_NE(Got<JoinedRoom>(second)[0].room_name, Got<JoinedRoom>(first)[0].room_name) << c.what;
    }
}

// With a directory a new room is placed by it first: it may send the creator to a room of another
// node, into a room of this one, or register the room, which is then made under the name it got.
TEST_F(CoreTest, WithADirectoryANewRoomGoesWhereTheDirectorySays) {
    struct Case {
        const char* what;
        std::string address, room;
        bool failed;
        const char* lands;  // "redirect", "own" or "first": the room client 4 made
    };
    const Case cases[] = {
        {"another node's room", "127.0.0.1:7001", "room-9", false, "redirect"},
        {"none open: its room registered", "", "", false, "own"},
        {"a room of this node", "", "room-2", false, "first"},
        {"a room of this node that filled meanwhile", "", "room-2", false, "own"},
        {"no answer: the node's own rooms", "", "", true, "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoomCoreSettings settings;
        settings.directory = true;
        Start(settings);
        inbox.clear();
        creates.clear();
        changed.clear();
        hello(1);
        create(1, 2, {{kKey, kKey}, {"colour", "red"}}, {kKey});  // no lobby could match it: made at once
        ASSERT_EQ(Got<JoinedRoom>(1).size(), 1u);
        EXPECT_TRUE(creates.empty());
        Send(1, Encode(CloseRoom{}));
        hello(4);
        create(4);
        ASSERT_EQ(creates.size(), 1u);
        core->DirectoryAnswered(4, "", "", false, out);  // registered: made here under its name
        apply();
        ASSERT_EQ(Got<JoinedRoom>(4).size(), 1u);
        ASSERT_EQ(Got<JoinedRoom>(4)[0].room_name, "room-2");
        create(4);  // in a room already: refused before the directory
        ASSERT_EQ(creates.size(), 1u);
        creates.clear();
        if (std::string(c.what).find("filled") != std::string::npos) {
            hello(3);
            Send(3, Encode(JoinRoom{"room-2"}));
        }
        changed.clear();

        hello(2);
        create(2, 2, {{kKey, kKey}}, {kKey});
        ASSERT_EQ(creates.size(), 1u);
        const DirectoryCreate& d = creates[0];
        EXPECT_EQ(d.client, 2u);
        EXPECT_EQ(d.room.name, "room-3");
        EXPECT_EQ(d.room.version, "1.5");
        EXPECT_EQ(d.room.max_players, 2);
        EXPECT_EQ(d.room.free_slots, 1);
        EXPECT_EQ(d.room.lobby, (Properties{{kKey, kKey}}));
        EXPECT_TRUE(d.register_room);
        EXPECT_TRUE(Got<JoinedRoom>(2).empty());
        create(2, 2, {{kKey, kKey}}, {kKey});  // one request at a time
        EXPECT_EQ(creates.size(), 1u);
        EXPECT_EQ(Got<RequestRejected>(2).size(), 1u);

        core->DirectoryAnswered(2, c.address, c.room, c.failed, out);
        apply();
        std::string lands = c.lands;
        if (lands == "redirect") {
            ASSERT_EQ(Got<Redirect>(2).size(), 1u);
            EXPECT_EQ(Got<Redirect>(2)[0].address, c.address);
            EXPECT_EQ(Got<Redirect>(2)[0].room_name, c.room);
            EXPECT_TRUE(Got<JoinedRoom>(2).empty());
            EXPECT_EQ(core->FindRoom("room-3"), nullptr);
            continue;
        }
        ASSERT_EQ(Got<JoinedRoom>(2).size(), 1u);
        EXPECT_EQ(Got<JoinedRoom>(2)[0].room_name, lands == "own" ? "room-3" : "room-2");
        // A room the directory registered itself is not reported again; the others are.
        bool registered = c.room.empty() && !c.failed;
        EXPECT_EQ(changed, registered ? std::vector<std::string>{}
                                      : std::vector<std::string>{lands == "own" ? "room-3" : "room-2"});
    }
}

// A creator who goes while the directory registers its room: the room must leave it again, and an
// answer that comes late makes nothing. Overloaded, the directory may only find a room.
TEST_F(CoreTest, ADirectoryRoomWhoseCreatorWentIsClosedAndOverloadRegistersNone) {
    RoomCoreSettings settings;
    settings.directory = true;
    Start(settings);
    hello(1);
    create(1);
    ASSERT_EQ(creates.size(), 1u);
    core->Disconnect(1, now, out);
    apply();
    EXPECT_EQ(changed, std::vector<std::string>{creates[0].room.name});
    core->DirectoryAnswered(1, "", "", false, out);
    apply();
    EXPECT_EQ(core->RoomCount(), 0u);

    hello(2);
    core->SetRefusingNewRooms(true);
    create(2);
    ASSERT_EQ(creates.size(), 2u);
    EXPECT_FALSE(creates[1].register_room);
    core->DirectoryAnswered(2, "", "", false, out);
    apply();
    ASSERT_EQ(Got<CreateRoomFailed>(2).size(), 1u);
    EXPECT_EQ(Got<CreateRoomFailed>(2)[0].reason, "server full");
    EXPECT_EQ(core->RoomCount(), 0u);
}

TEST_F(CoreTest, ObjectsTakeOnlyTheCreatorsFreeViewIds) {
    RoomOf({1, 2});
    struct Case {
        std::int32_t view;
        std::uint8_t group;
        bool accepted;
    };
    // Client 1 is actor 1: its ids are 1001..1999.
    for (Case c : {Case{1001, 0, true}, Case{1001, 0, false}, Case{2001, 0, false}, Case{1000, 0, false},
                   Case{7, 0, false}, Case{-1001, 0, false}, Case{1002, 3, false}, Case{1999, 0, true}}) {
        SCOPED_TRACE(c.view);
        std::size_t before = Got<ObjectCreated>(2).size(), rejected = Got<RequestRejected>(1).size();
        Send(1, Encode(CreateObject{c.view, "FighterOnline0", {-3, 0, 0}, {}, c.group}));
        EXPECT_EQ(Got<ObjectCreated>(2).size(), before + (c.accepted ? 1 : 0));
        EXPECT_EQ(Got<RequestRejected>(1).size(), rejected + (c.accepted ? 0 : 1));
    }
    EXPECT_EQ(Got<ObjectCreated>(2)[0].owner, 1);
    EXPECT_EQ(kicked(1), DisconnectCause::None);
}

TEST_F(CoreTest, CallsAndStateRecordsNeedTheOwnerExceptTheOtherFightersManaAndSceneCalls) {
    RoomOf({1, 2});
    Send(1, Encode(CreateObject{1001, "FighterOnline0", {}, {}, 0}));
    struct Case {
        const char* what;
        ClientId from;
        bool state;
        std::int32_t view;
        const char* method;
        bool relayed;
    };
    std::vector<Case> cases = {
        {"owner's call", 1, false, 1001, "SyncHP", true},
        {"another member's call", 2, false, 1001, "SyncHP", false},
        {"mana on the other fighter's behalf", 2, false, 1001, "SyncMana", true},
        {"scene object call from a non-master", 2, false, 5, "SetStage", true},
        {"call on an unknown view id", 2, false, 2005, "SyncHP", false},
        {"call on a view id of nobody", 1, false, 0, "SyncHP", false},
        {"owner's state record", 1, true, 1001, "", true},
        {"another member's state record", 2, true, 1001, "", false},
        {"scene state record from a non-master", 2, true, 5, "", false},
        {"scene state record from the master", 1, true, 5, "", true},
        {"state record for an unknown view id", 1, true, 1002, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientId other = c.from == 1 ? 2 : 1;
        std::size_t calls = Got<RelayedCall>(other).size(), states = Got<RelayedState>(other).size();
        if (c.state) Send(c.from, Encode(StateRecord{c.view, {1, 2, 3}}));
        else Call(c.from, c.view, c.method);
        EXPECT_EQ(Got<RelayedCall>(other).size(), calls + (!c.state && c.relayed ? 1 : 0));
        EXPECT_EQ(Got<RelayedState>(other).size(), states + (c.state && c.relayed ? 1 : 0));
    }
    EXPECT_EQ(Got<RelayedCall>(1).back().sender, 2);
    EXPECT_TRUE(kicks.empty());  // refusals, not offences
}

TEST_F(CoreTest, TheAnyMemberCallsAreASettingAndTheWelcomeNamesThem) {
    RoomCoreSettings settings;
    settings.any_member_calls = {"Heal"};
    Start(settings);
    RoomOf({1, 2});
    ASSERT_EQ(Got<Welcome>(2).size(), 1u);
    EXPECT_EQ(Got<Welcome>(2)[0].any_member_calls, std::vector<std::string>{"Heal"});
    Send(1, Encode(CreateObject{1001, "FighterOnline0", {}, {}, 0}));
    Call(2, 1001, "SyncMana");
    Call(2, 1001, "Heal");
    ASSERT_EQ(Got<RelayedCall>(1).size(), 1u);
    EXPECT_EQ(Got<RelayedCall>(1)[0].method, "Heal");
}

TEST_F(CoreTest, AJoinerReplaysTheCacheWithoutALeaversEntriesOrCallsAboutItsObjects) {
    RoomOf({1, 2}, 3);
    Send(1, Encode(CreateObject{1001, "FighterOnline0", {}, {}, 0}));
    Call(1, 1001, "SetIDStartPositionAndSkin", true);
    Call(1, 1001, "SyncHP", false);  // not buffered: never replayed
    Send(2, Encode(CreateObject{2001, "FighterOnline1", {}, {}, 0}));
    Call(2, 2001, "SetSkinOnline", true);
    Call(2, 7, "SetActivePositionPlayer", true);  // scene object, sent by the leaver
    Call(1, 2001, "SyncMana", true);              // about the leaver's object
    Call(1, 7, "SetStage", true);
    core->Disconnect(2, now, out);
    apply();

    EXPECT_EQ(kinds(1).back(), MessageKind::PlayerLeft);
    ASSERT_EQ(Got<ObjectDestroyed>(1).size(), 1u);
    EXPECT_EQ(Got<ObjectDestroyed>(1)[0].view_id, 2001);

    hello(3);
    Join(3, {{kKey, kKey}}, 3);
    std::vector<MessageKind> expected = {MessageKind::Welcome, MessageKind::JoinedRoom, MessageKind::ObjectCreated,
                                         MessageKind::RelayedCall, MessageKind::RelayedCall};
    EXPECT_EQ(kinds(3), expected);
    auto calls = Got<RelayedCall>(3);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "SetIDStartPositionAndSkin");
    EXPECT_EQ(calls[1].method, "SetStage");
    EXPECT_EQ(Got<JoinedRoom>(3)[0].actor, 3);  // actor numbers are not reused
}

TEST_F(CoreTest, TheMasterIsHandedOnInJoinOrderAndAnEmptyRoomGoes) {
    RoomOf({1, 2, 3});
    EXPECT_EQ(Got<JoinedRoom>(3)[0].master_actor, 1);
    core->Disconnect(1, now, out);
    apply();
    ASSERT_EQ(Got<MasterSwitched>(2).size(), 1u);
    EXPECT_EQ(Got<MasterSwitched>(3)[0].actor, 2);
    core->Disconnect(2, now, out);
    apply();
    EXPECT_EQ(Got<MasterSwitched>(3).back().actor, 3);
    EXPECT_EQ(core->RoomCount(), 1u);
    core->Disconnect(3, now, out);
    apply();
    EXPECT_EQ(core->RoomCount(), 0u);
}

TEST_F(CoreTest, AFloodIsCutOffWhileTheOtherMemberCarriesOn) {
    RoomCoreSettings settings;
    settings.messages_per_second = 100;
    settings.message_burst = 200;
    Start(settings);
    RoomOf({1, 2});
    Send(2, Encode(CreateObject{2001, "FighterOnline1", {}, {}, 0}));
    for (int i = 0; i < 300 && kicked(2) == DisconnectCause::None; ++i) Send(2, Encode(StateRecord{2001, {1}}));
    EXPECT_EQ(kicked(2), DisconnectCause::RateLimit);
    EXPECT_EQ(kinds(1).back(), MessageKind::PlayerLeft);
    EXPECT_EQ(Got<ObjectDestroyed>(1).size(), 1u);
    std::size_t relayed = Got<RelayedState>(1).size();
    EXPECT_GT(relayed, 150u);                 // the burst went through before the cut
    Send(2, Encode(StateRecord{2001, {1}}));  // nothing more is taken from it
    EXPECT_EQ(Got<RelayedState>(1).size(), relayed);
    Send(1, Encode(Ping{7}));
    EXPECT_EQ(Got<Pong>(1).back().stamp, 7u);
    EXPECT_NE(core->RoomOf(1), nullptr);
}

TEST_F(CoreTest, TheGamesOwnRatesStayUnderTheLimits) {
    RoomOf({1, 2});
    Send(1, Encode(CreateObject{1001, "FighterOnline0", {}, {}, 0}));
    // Ten seconds of a busy fighter: 35 state records and 60 calls a second.
    for (int ms = 0; ms < 10'000; ms += 5) {
        now += 5;
        if (ms % 30 == 0) Send(1, Encode(StateRecord{1001, std::vector<std::uint8_t>(41, 0)}));
        if (ms % 15 == 0) Call(1, 1001, "SetBoolAnimator");
    }
    EXPECT_EQ(kicked(1), DisconnectCause::None);
}

TEST_F(CoreTest, TooManyBytesAreCutOffToo) {
    RoomCoreSettings settings;
    settings.bytes_per_second = 1000;
    settings.byte_burst = 2000;
    Start(settings);
    RoomOf({1, 2});
    Send(1, Encode(CreateObject{1001, "FighterOnline0", {}, {}, 0}));
    for (int i = 0; i < 20 && kicked(1) == DisconnectCause::None; ++i)
        Send(1, Encode(StateRecord{1001, std::vector<std::uint8_t>(kMaxStateRecordBytes, 0)}));
    EXPECT_EQ(kicked(1), DisconnectCause::RateLimit);
}

TEST_F(CoreTest, AFullCacheDisconnectsTheOffenderAndTheRoomCarriesOn) {
    RoomCoreSettings settings;
    settings.max_cache_entries = 4;
    Start(settings);
    RoomOf({1, 2});
    for (int i = 0; i < 5; ++i) Call(1, 9, "SetStage", true);
    EXPECT_EQ(kicked(1), DisconnectCause::CacheLimit);
    EXPECT_EQ(Got<MasterSwitched>(2).back().actor, 2);
    Call(2, 9, "SetStage", true);  // the leaver's entries went with it
    EXPECT_EQ(kicked(2), DisconnectCause::None);
}

TEST_F(CoreTest, ConnectionsAreLimitedPerAddressAndInTotal) {
    RoomCoreSettings settings;
    settings.max_clients = 3;
    settings.max_clients_per_address = 2;
    Start(settings);
    Connect(1, "10.0.0.1");
    Connect(2, "10.0.0.1");
    Connect(3, "10.0.0.1");
    EXPECT_EQ(kicked(3), DisconnectCause::AddressLimit);
    Connect(4, "10.0.0.2");
    Connect(5, "10.0.0.3");
    EXPECT_EQ(kicked(4), DisconnectCause::None);
    EXPECT_EQ(kicked(5), DisconnectCause::ServerFull);
    core->Disconnect(1, now, out);
    Connect(6, "10.0.0.1");
    EXPECT_EQ(kicked(6), DisconnectCause::None);
    EXPECT_EQ(core->ClientCount(), 3u);
}

TEST_F(CoreTest, ProtocolOffencesEndTheConnectionWithTheirCause) {
    auto hello_bytes = Encode(Hello{kProtocolMagic, kProtocolVersion, "1.5"});
    auto create_bytes = Encode(CreateRoom{2, {{kKey, kKey}}, {kKey}, true, true});
    auto truncated = std::vector<std::uint8_t>(create_bytes.begin(), create_bytes.end() - 3);
    struct Case {
        const char* what;
        bool said_hello;
        std::vector<std::uint8_t> bytes;
        int channel;
        DisconnectCause cause;
    };
    std::vector<Case> cases = {
        {"join before hello", false, Encode(JoinRandom{}), -1, DisconnectCause::ProtocolViolation},
        {"second hello", true, hello_bytes, -1, DisconnectCause::ProtocolViolation},
        {"other protocol version", false, Encode(Hello{kProtocolMagic, 99, "1.5"}), -1,
         DisconnectCause::ProtocolMismatch},
        {"call on the state channel", true, Encode(RemoteCall{5, "SetStage", {}, false}), kStateChannel,
         DisconnectCause::ProtocolViolation},
        {"a server's message", true, Encode(Welcome{}), -1, DisconnectCause::ProtocolViolation},
        {"garbage", true, {0xDE, 0xAD, 0xBE, 0xEF}, 0, DisconnectCause::MalformedMessage},
        {"empty message", true, {}, 0, DisconnectCause::MalformedMessage},
        {"truncated room creation", true, truncated, -1, DisconnectCause::MalformedMessage},
        {"oversized message", true, std::vector<std::uint8_t>(kMaxMessageBytes + 1, 5), 0,
         DisconnectCause::MalformedMessage},
    };
    ClientId id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        if (c.said_hello) hello(id);
        else Connect(id);
        if (c.bytes.empty()) {
            core->Receive(id, 0, c.bytes, now, out);
            apply();
        } else {
            Send(id, c.bytes, c.channel);
        }
        EXPECT_EQ(kicked(id), c.cause);
    }
    EXPECT_EQ(core->ClientCount(), 0u);
}

TEST_F(CoreTest, RoomRequestsOutsideARoomAreRefusedNotPunished) {
    hello(1);
    Send(1, Encode(CreateObject{1001, "FighterOnline0", {}, {}, 0}));
    Call(1, 5, "SetStage");
    Send(1, Encode(StateRecord{1001, {1}}));
    Send(1, Encode(CloseRoom{}));
    EXPECT_EQ(Got<RequestRejected>(1).size(), 3u);  // state records get no answer
    create(1);
    Join(1);
    EXPECT_EQ(Got<RequestRejected>(1).back().request, MessageKind::JoinRandom);
    EXPECT_EQ(kicked(1), DisconnectCause::None);
}

TEST_F(CoreTest, SilentConnectionsAreEndedButProbesAreAnswered) {
    Connect(1);
    Connect(2);
    Send(2, Encode(Probe{}));
    EXPECT_EQ(Got<ProbeReply>(2).size(), 1u);
    hello(3);
    now += 4999;
    core->Tick(now, out);
    apply();
    EXPECT_TRUE(kicks.empty());
    now += 250;  // clients waiting for their hello are looked at four times a second
    core->Tick(now, out);
    apply();
    EXPECT_EQ(kicked(1), DisconnectCause::HelloTimeout);
    EXPECT_EQ(kicked(2), DisconnectCause::HelloTimeout);
    EXPECT_EQ(kicked(3), DisconnectCause::None);
}

}  // namespace
}  // namespace kestrune::rooms
