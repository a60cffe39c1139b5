// The multiplayer client as the game sees it: phones (Worlds side by side) meeting on a relay over
// the in-memory hub, network objects, remote calls, state streams, late joiners, leavers, what is
// dropped from the network, offline mode, and one run over ENet with the embedded relay.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/embedded_relay.h"
#include "platform/network_callbacks.h"
#include "platform/network_client.h"
#include "platform/network_state_stream.h"
#include "platform/network_view.h"
#include "rooms/memory_hub.h"
#include "rooms/relay/relay_server.h"
#include "world_fixture.h"

namespace kestrune::test {
namespace {

using Journal = std::vector<std::string>;
// Runs whole phones side by side and checks what the game on one sees of the others. A Phone
// couples a World with a journal, its NetProbe writes callbacks and remote calls there, and the
// tests compare the entries. Net owns the hub, the relay and the phones and steps them in turn, so
// a test acts on one phone, then runs frames until the effect shows on another. The ENet test
// drives two phones by the wall clock instead. Rooms are matched by kKey, used as both the name
// and the value of one room property.
const std::string kKey = "KestruneTypeGame0SizeRoom2";

// Notes service events and calls in its phone's journal, matchmakes like the game (join by the
// key, create a room when none is free), and streams a small state.
class NetProbe : public Behaviour, public NetworkCallbacks, public NetworkObserved {
    KESTRUNE_COMPONENT(NetProbe)
public:
    // Borrowed, and used by Add without a check, so it must be set before Awake runs. That is why
    // the probes are wired inside a batch or a template.
    Journal* journal = nullptr;
    // Set on the "Room" probe alone, so that one probe per phone sends the join and create
    // requests while the fighters' probes only take notes.
    bool matchmake = false;
    Vector3 position;
    Quaternion rotation;
    float hp = 0;
    int combo = 0;
    bool guard = false;
    // Counts complete records; one that fails partway is left out.
    int recordsRead = 0;

    // Entries read "object:event", such as "Room:OnJoinedRoom", so probes sharing one journal stay
    // distinguishable by object name.
    void Add(const std::string& what) { journal->push_back(gameObject().name + ":" + what); }
    void Awake() override {
        // A probe without a view notes id 0 and mine=0. Recording this in Awake shows whether the
        // view was filled in before the first callback.
        NetworkView* v = GetComponent<NetworkView>();
        Add("Awake view=" + std::to_string(v ? v->viewID : 0) + " mine=" + std::to_string(v && v->isMine));
    }
    // Takes the whole argument list, so it accepts calls with any arguments, e.g. "Note [2, 0.5]".
    // SetStage takes exactly one int, which the mismatch cases depend on.
    void Note(const std::vector<Value>& args) { Add("Note " + ToText(Value::List(args))); }
    void SetStage(int stage) { Add("SetStage " + std::to_string(stage)); }

    void OnConnectedToMaster() override {
        Add("OnConnectedToMaster");
        // The filter is the property a room gets in OnJoinRandomFailed below. The two must stay
        // the same, or phones would never find each other's rooms.
        if (matchmake) world().network().JoinRandomRoom({{kKey, kKey}}, 2);
    }
    void OnJoinedLobby() override { Add("OnJoinedLobby"); }
    void OnJoinRandomFailed(RoomRequestFailure, const std::string&) override {
        Add("OnJoinRandomFailed");
        if (!matchmake) return;
        // Reached when no open room matched. The new room carries the property that the next
        // phone's join asks for and holds two players, the same number as in the join.
        RoomOptions options;
        options.maxPlayers = 2;
        options.customProperties = {{kKey, kKey}};
        options.propertiesListedInLobby = {kKey};
        world().network().CreateRoom("", options);
    }
    void OnFailedToConnect(DisconnectCause cause) override {
        Add(std::string("OnFailedToConnect ") + DisconnectCauseName(cause));
    }
    void OnDisconnected(DisconnectCause cause) override {
        Add(std::string("OnDisconnected ") + DisconnectCauseName(cause));
    }
    void OnJoinedRoom() override { Add("OnJoinedRoom"); }
    void OnPlayerEnteredRoom(int actor) override { Add("OnPlayerEnteredRoom " + std::to_string(actor)); }
    void OnPlayerLeftRoom(int actor) override { Add("OnPlayerLeftRoom " + std::to_string(actor)); }
    void OnMasterClientSwitched(int actor) override { Add("OnMasterClientSwitched " + std::to_string(actor)); }

    // One body serves both directions, so the order of the calls is the layout of the record.
    // Adding or moving a field changes it for writer and reader together; phones with different
    // layouts reject each other's records.
    void OnSerializeView(StateStream& s, bool isWriting) override {
        s.Serialize(position);
        s.Serialize(rotation);
        s.Serialize(hp);
        s.Serialize(combo);
        s.Serialize(guard);
        if (!isWriting && !s.failed()) ++recordsRead;
    }
};

// Remote calls are found by the names listed here. A method left out, or a name such as "Missing",
// is refused by the receiver with a log line.
const TypeInfo& NetProbe::StaticType() {
    static const TypeInfo t = DefineType<NetProbe, Behaviour>(
        "NetProbe", {}, {Operation("Note", &NetProbe::Note), Operation("SetStage", &NetProbe::SetStage)});
    return t;
}

// Streams one float where NetProbe streams more: two phones holding different templates.
class ShortWriter : public Behaviour, public NetworkObserved {
    KESTRUNE_COMPONENT(ShortWriter)
public:
    // The direction is ignored: a value read goes into a local and is lost, and what it writes is
    // one float.
    void OnSerializeView(StateStream& s, bool) override {
        float x = 1;
        s.Serialize(x);
    }
};

const TypeInfo& ShortWriter::StaticType() {
    static const TypeInfo t = DefineType<ShortWriter, Behaviour>("ShortWriter", {});
    return t;
}

// One phone: a World with its scene object "Room" (scene view id 5) and the fighter template.
struct Phone {
    Journal journal;  // outlives the World
    World world{Prefs::InMemory(), WorldSettings{1, false}};
    NetProbe* room = nullptr;

    Phone() {
        // The template's builder keeps this pointer by value, so a Phone must stay at one address
        // for as long as its World can build fighters.
        Journal* j = &journal;
        world.templates.Register({"Fighter", [j](World& w) -> GameObject& {
                                      GameObject& o = w.CreateObject("Fighter");
                                      o.AddComponent<NetProbe>().journal = j;
                                      return o;
                                  }});
        // Holds back Awake until the constructor ends, by which time the view id and the journal
        // are set. Otherwise the probe would note view 0, or write through a null journal.
        World::BuildBatch batch(world);
        GameObject& o = world.CreateObject("Room");
        o.AddComponent<NetworkView>().viewID = 5;
        room = &o.AddComponent<NetProbe>();
        room->journal = j;
        room->matchmake = true;
    }
    NetworkClient& net() { return world.network(); }
    NetworkView* View(int viewID) { return net().FindView(viewID); }
    // Null when this phone has no object with that view id, so a test first waits for the view to
    // appear.
    NetProbe* Probe(int viewID) {
        NetworkView* v = View(viewID);
        return v ? v->GetComponent<NetProbe>() : nullptr;
    }
    bool Has(const std::string& entry) const {
        return std::find(journal.begin(), journal.end(), entry) != journal.end();
    }
    // Looks at the recent lines the log holds in memory, and counts lines, not occurrences: a
    // fragment found twice in one line counts once.
    size_t LogCount(const std::string& fragment) const {
        size_t n = 0;
        for (const std::string& line : world.log.Recent()) n += line.find(fragment) != std::string::npos;
        return n;
    }
    // The journal entries that start with `prefix`, in order.
    Journal Entries(const std::string& prefix) const {
        Journal out;
        // rfind from position 0 can match only at the very start, so this is a prefix test that
        // does not search the rest of the entry.
        for (const std::string& e : journal)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
};

// Phones on one relay over the in-memory hub, stepped together at 60 frames a second.
class Net {
public:
    Net() : server_(hub_.Listen(), rooms::RoomCoreSettings{}, {}) {}

    // The settings go in before connecting. Connecting only begins here: the phone reaches a room
    // during later steps, so callers follow up with RunUntil.
    Phone& Add(const std::string& version = "1.5", bool autoJoinLobby = false) {
        phones_.push_back(std::make_unique<Phone>());
        Phone& p = *phones_.back();
        p.net().settings.hub = &hub_;
        p.net().settings.autoJoinLobby = autoJoinLobby;
        p.net().settings.serializationRate = 35;
        p.net().settings.sendRate = 60;
        EXPECT_TRUE(p.net().ConnectUsingSettings(version));
        return p;
    }
    // The relay is serviced before the phones run, so what a phone sends in this step is handled
    // in the next one at the earliest. Tests therefore wait for remote effects instead of checking
    // them at once.
    void Step() {
        hub_.Advance(16);
        server_.Service(0);
        for (auto& p : phones_) p->world.Step(kFrame);
    }
    // The condition is tested before each step, so nothing moves if it already holds, and once
    // more after the last step. The default of 600 frames is ten seconds of game time.
    bool RunUntil(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) Step();
    }
    // Two phones in one room: a (the master) first, then b.
    std::pair<Phone*, Phone*> Meet() {
        // The first phone must be in its room before the second connects. Started together, both
        // could find no room and each create its own.
        Phone& a = Add();
        EXPECT_TRUE(RunUntil([&] { return a.net().InRoom(); }));
        Phone& b = Add();
        EXPECT_TRUE(RunUntil([&] { return b.net().InRoom() && a.net().PlayerCount() == 2; }));
        return {&a, &b};
    }

private:
    // Declaration order matters: the relay is built on the hub's listener, and destruction runs
    // backwards, so the phones go first, then the relay, then the hub they both use.
    rooms::MemoryHub hub_;
    rooms::RelayServer server_;
    // Held by pointer so that adding a phone does not move the earlier ones; Add returns
    // references, and the templates point at their phone's journal.
    std::vector<std::unique_ptr<Phone>> phones_;
};

TEST(Network, PhonesMeetByRoomPropertyAndVersion) {
    Net n;
    Phone& a = n.Add("1.5", false);
    ASSERT_TRUE(n.RunUntil([&] { return a.net().InRoom(); }));
    // Joining the lobby automatically adds OnJoinedLobby to this phone's events but does not keep
    // it from the same room as a phone that skips the lobby.
    Phone& b = n.Add("1.5", true);
    Phone& other = n.Add("1.4");  // another version: its own room, whatever the key
    ASSERT_TRUE(n.RunUntil([&] { return b.net().InRoom() && other.net().InRoom() && a.net().PlayerCount() == 2; }));

    // The full sequence of the phone that comes first: its random join fails, it creates the room,
    // joins it and later sees b enter. The second phone has no failed join.
    EXPECT_EQ(a.Entries("Room:On"),
              (Journal{"Room:OnConnectedToMaster", "Room:OnJoinRandomFailed", "Room:OnJoinedRoom",
                       "Room:OnPlayerEnteredRoom " + std::to_string(b.net().localActorNumber())}));
    EXPECT_EQ(b.Entries("Room:On"), (Journal{"Room:OnConnectedToMaster", "Room:OnJoinedLobby", "Room:OnJoinedRoom"}));
    EXPECT_EQ(other.net().PlayerCount(), 1);
    EXPECT_TRUE(a.net().IsMasterClient());
    EXPECT_FALSE(b.net().IsMasterClient());
    EXPECT_STREQ(ConnectionStateName(b.net().connectionState()), "Joined");
    // Scene objects belong to the master client.
    EXPECT_TRUE(a.View(5)->isMine);
    EXPECT_FALSE(b.View(5)->isMine);
    EXPECT_FALSE(b.View(5)->IsMine());
}

TEST(Network, ObjectsCallsAndStateReachTheOtherPhone) {
    Net n;
    auto [a, b] = n.Meet();
    GameObject* mine = a->net().Instantiate("Fighter", {1, 2, 3}, Quaternion::Euler(0, 90, 0));
    ASSERT_NE(mine, nullptr);
    int id = mine->GetComponent<NetworkView>()->viewID;
    // Ids are given out per player in blocks of a thousand: the first object of actor 2, for
    // example, gets 2001. That keeps them clear of other players' ids and of a scene id such as 5.
    EXPECT_EQ(id, a->net().localActorNumber() * 1000 + 1);
    EXPECT_TRUE(a->Has("Fighter:Awake view=" + std::to_string(id) + " mine=1")) << "the view is set before Awake";

    ASSERT_TRUE(n.RunUntil([&] { return b->View(id) != nullptr; }));
    NetworkView* copy = b->View(id);
    EXPECT_FALSE(copy->isMine);
    EXPECT_EQ(copy->ownerActor, a->net().localActorNumber());
    // Position and rotation travel with the creation itself, so the copy stands in place before
    // any state record is read.
    EXPECT_EQ(copy->transform().position(), (Vector3{1, 2, 3}));
    EXPECT_TRUE(b->Has("Fighter:Awake view=" + std::to_string(id) + " mine=0"));

    // The sender runs its own call inside RPC; the other phone gets them in order.
    NetworkView& view = *mine->GetComponent<NetworkView>();
    EXPECT_TRUE(view.RPC("Note", RpcTarget::All, {Value::Int(1)}));
    // Checked without stepping a frame: the local run has already happened when RPC returns.
    EXPECT_EQ(a->Entries("Fighter:Note"), (Journal{"Fighter:Note [1]"}));
    EXPECT_TRUE(view.RPC("Note", RpcTarget::All, {Value::Int(2), Value::Float(0.5f)}));
    EXPECT_TRUE(view.RPC("SetStage", RpcTarget::All, {Value::Int(3)}));
    EXPECT_TRUE(view.RPC("Note", RpcTarget::All, {Value::String("four"), Value::Bool(true)}));
    // A scene object takes calls from any member, the non-master too.
    EXPECT_TRUE(b->View(5)->RPC("Note", RpcTarget::All, {}));
    // Five entries are the copy's Awake plus the four calls made on the fighter; a's entry is the
    // call that b made on the scene object.
    ASSERT_TRUE(n.RunUntil([&] { return b->Entries("Fighter:").size() == 5 && a->Has("Room:Note []"); }));
    EXPECT_EQ(b->Entries("Fighter:"),
              (Journal{"Fighter:Awake view=" + std::to_string(id) + " mine=0", "Fighter:Note [1]",
                       "Fighter:Note [2, 0.5]", "Fighter:SetStage 3", "Fighter:Note [\"four\", true]"}));

    // The owner writes its state at the stream rate; the copy reads it, the owner never does.
    NetProbe* source = mine->GetComponent<NetProbe>();
    source->position = {4, 5, 6};
    source->rotation = Quaternion::Euler(0, 45, 0);
    source->hp = 77.5f;
    source->combo = 3;
    source->guard = true;
    NetProbe* target = copy->GetComponent<NetProbe>();
    // Waiting for hp alone is enough. The other fields come in the same record, and the whole
    // record has been read by the time the condition is tested between steps.
    ASSERT_TRUE(n.RunUntil([&] { return target->hp == 77.5f; }));
    EXPECT_EQ(target->position, (Vector3{4, 5, 6}));
    EXPECT_EQ(target->rotation, Quaternion::Euler(0, 45, 0));
    EXPECT_EQ(target->combo, 3);
    EXPECT_TRUE(target->guard);
    int before = target->recordsRead;
    // 60 steps are one second. 35 does not divide 60 evenly, so the count may be off by a record
    // or two depending on where the window starts.
    n.Run(60);
    EXPECT_NEAR(target->recordsRead - before, 35, 2) << "one second at 35 records a second";
    EXPECT_EQ(source->recordsRead, 0);
}

TEST(Network, LateJoinerGetsTheBufferedHistoryInOrder) {
    Net n;
    Phone& a = n.Add();
    ASSERT_TRUE(n.RunUntil([&] { return a.net().InRoom(); }));
    EXPECT_TRUE(a.View(5)->RPC("Note", RpcTarget::AllBuffered, {Value::Int(1)}));
    GameObject* fighter = a.net().Instantiate("Fighter", {}, Quaternion::Identity());
    ASSERT_NE(fighter, nullptr);
    NetworkView& view = *fighter->GetComponent<NetworkView>();
    EXPECT_TRUE(view.RPC("Note", RpcTarget::AllBuffered, {Value::Int(2)}));
    EXPECT_TRUE(view.RPC("Note", RpcTarget::All, {Value::Int(3)}));  // only for those present
    EXPECT_TRUE(a.View(5)->RPC("SetStage", RpcTarget::AllBuffered, {Value::Int(4)}));
    // Gives a's calls time to reach the relay before b connects, so that b gets them as history
    // and not as live traffic.
    n.Run(10);

    Phone& b = n.Add();
    // Drops the Awake entry that building b's scene object wrote, which is not part of the
    // history.
    b.journal.clear();
    ASSERT_TRUE(n.RunUntil([&] { return b.Has("Room:SetStage 4"); }));
    // Ten more frames after the last expected entry, so a stray late one, such as the unbuffered
    // Note [3], would still show up below.
    n.Run(10);
    std::string awake = "Fighter:Awake view=" + std::to_string(view.viewID) + " mine=0";
    Journal history;
    // Leaves out the service events, whose entries contain ":On", and keeps calls and Awakes. In
    // the result the buffered calls and the creation come in the order they were sent, across both
    // objects.
    for (const std::string& e : b.journal)
        if (e.find(":On") == std::string::npos) history.push_back(e);
    EXPECT_EQ(history, (Journal{"Room:Note [1]", awake, "Fighter:Note [2]", "Room:SetStage 4"}));
}

TEST(Network, LeaversObjectsGoAndTheMasterMovesOn) {
    Net n;
    auto [a, b] = n.Meet();
    // Read while both are in the room, because the checks after a has left still need them.
    int actorA = a->net().localActorNumber(), actorB = b->net().localActorNumber();
    Ref<GameObject> fighterA(a->net().Instantiate("Fighter", {}, Quaternion::Identity()));
    Ref<GameObject> fighterB(b->net().Instantiate("Fighter", {}, Quaternion::Identity()));
    int idA = fighterA->GetComponent<NetworkView>()->viewID, idB = fighterB->GetComponent<NetworkView>()->viewID;
    ASSERT_TRUE(n.RunUntil([&] { return a->View(idB) && b->View(idA); }));
    // Refs, not pointers: the copies are destroyed on the way, and a Ref then reads as null.
    Ref<GameObject> copyOfA(&b->View(idA)->gameObject());
    Ref<GameObject> copyOfB(&a->View(idB)->gameObject());

    a->net().Disconnect();
    ASSERT_TRUE(n.RunUntil([&] { return !copyOfA && b->net().IsMasterClient(); }));
    n.Run(2);
    EXPECT_TRUE(b->Has("Room:OnPlayerLeftRoom " + std::to_string(actorA)));
    EXPECT_TRUE(b->Has("Room:OnMasterClientSwitched " + std::to_string(actorB)));
    EXPECT_TRUE(b->View(5)->isMine) << "the scene objects passed to the new master";
    // Ownership decides who survives: b's own fighter stays, while the copy of a's fighter went
    // with its owner.
    EXPECT_TRUE(fighterB);
    EXPECT_EQ(b->net().PlayerCount(), 1);
    // The leaver keeps its own fighter, off the network, and loses the copies.
    EXPECT_TRUE(a->Has("Room:OnDisconnected ClientDisconnect"));
    EXPECT_TRUE(fighterA);
    EXPECT_FALSE(copyOfB);
    EXPECT_EQ(a->net().connectionState(), ConnectionState::Disconnected);
}

TEST(Network, WhatDoesNotFitIsDroppedWithOneLine) {
    Net n;
    auto [a, b] = n.Meet();
    // Things phone a has and phone b lacks.
    a->world.templates.Register({"OnlyOnA", [](World& w) -> GameObject& { return w.CreateObject("OnlyOnA"); }});
    a->world.templates.Register({"Streamer", [](World& w) -> GameObject& {
                                     GameObject& o = w.CreateObject("Streamer");
                                     o.AddComponent<ShortWriter>();
                                     return o;
                                 }});
    // The same template name as on a, but with a NetProbe, which expects five values where
    // ShortWriter sends one float. The object is created on both sides and only its state records
    // fail to fit.
    b->world.templates.Register({"Streamer", [&b](World& w) -> GameObject& {
                                     GameObject& o = w.CreateObject("Streamer");
                                     o.AddComponent<NetProbe>().journal = &b->journal;
                                     return o;
                                 }});
    {
        World::BuildBatch batch(a->world);
        // A scene object that exists on a alone, so a call on view 7 has nothing to land on at b.
        a->world.CreateObject("Extra").AddComponent<NetworkView>().viewID = 7;
    }
    GameObject* fighter = a->net().Instantiate("Fighter", {}, Quaternion::Identity());
    ASSERT_NE(fighter, nullptr);
    NetworkView& view = *fighter->GetComponent<NetworkView>();
    // The fighter must exist on b first, or the calls below would be dropped for an unknown view
    // and not for the reason under test.
    ASSERT_TRUE(n.RunUntil([&] { return b->View(view.viewID) != nullptr; }));

    struct Case {
        const char* what;
        std::function<void()> act;
        std::string line;  // the fragment of b's one log line
    };
    std::vector<Case> cases = {
        {"unknown template", [&] { a->net().Instantiate("OnlyOnA", {}, Quaternion::Identity()); },
         "(\"OnlyOnA\") dropped: no template of that name here"},
        {"unknown view id", [&] { a->View(7)->RPC("Note", RpcTarget::All, {}); },
         "dropped: no object has view id 7 here"},
        {"undeclared call", [&] { view.RPC("Missing", RpcTarget::All, {}); },
         "no behaviour of \"Fighter\" declares it"},
        {"argument of another kind", [&] { view.RPC("SetStage", RpcTarget::All, {Value::String("x")}); },
         "arguments (string) do not fit NetProbe.SetStage, which takes one int"},
        {"too many arguments",
         [&] {
             // Both arguments have the right kind, so it is the count alone that does not fit.
             view.RPC("SetStage", RpcTarget::All, {Value::Int(1), Value::Int(2)});
         },
         "arguments (int, int) do not fit NetProbe.SetStage"},
        {"a record of another layout", [&] { a->net().Instantiate("Streamer", {}, Quaternion::Identity()); },
         "is not what its components read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        // Half a second, about 17 records at 35 a second. They all misfit in the streaming case,
        // yet the exact count below allows a single line.
        n.Run(30);  // long enough for many records of the streaming case
        EXPECT_EQ(b->LogCount(c.line), 1u);
    }
    // Phone b is still in the room and takes good calls.
    EXPECT_TRUE(view.RPC("Note", RpcTarget::All, {Value::Int(9)}));
    // The bad calls cost neither the connection nor the object: a valid call on the same view
    // still arrives.
    ASSERT_TRUE(n.RunUntil([&] { return b->Has("Fighter:Note [9]"); }));
    EXPECT_TRUE(b->net().InRoom());
}

TEST(Network, StateStreamFailsCleanly) {
    StateStream w = StateStream::ForWriting();
    w.Write(1.5f);
    w.Write(true);
    // One float followed by one bool. The damaged variants below start from these bytes.
    std::vector<std::uint8_t> record = w.bytes();
    std::vector<std::uint8_t> badBool = record;
    badBool.back() = 2;
    // Three bytes fewer remove the bool and also the end of the float.
    std::vector<std::uint8_t> cut(record.begin(), record.end() - 3);
    StateStream zeroRotation = StateStream::ForWriting();
    zeroRotation.Write(Quaternion::Identity());
    std::vector<std::uint8_t> zero = zeroRotation.bytes();
    // Keeps the first byte, so the value is still taken for a quaternion, and clears the
    // components. A quaternion of zero length describes no rotation.
    std::fill(zero.begin() + 1, zero.end(), 0);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::function<bool(StateStream&)> read;
        std::string error;
    };
    std::vector<Case> cases = {
        {"short record", record,
         [](StateStream& s) {
             float f;
             bool b;
             int i;
             // The chain stops at the first failure. Two reads succeed here and the third meets
             // the end of the record.
             return s.Read(f) && s.Read(b) && s.Read(i);
         },
         "record ends where a int was expected"},
        {"other type", record,
         [](StateStream& s) {
             int i;
             return s.Read(i);
         },
         "a float where a int was expected"},
        {"cut inside a value", cut,
         [](StateStream& s) {
             float f;
             return s.Read(f);
         },
         "record ends inside a float"},
        {"bool neither 0 nor 1", badBool,
         [](StateStream& s) {
             float f;
             bool b;
             return s.Read(f) && s.Read(b);
         },
         "a bool that is neither 0 nor 1"},
        {"zero rotation", zero,
         [](StateStream& s) {
             Quaternion q;
             return s.Read(q);
         },
         "not a rotation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StateStream s = StateStream::ForReading(c.bytes);
        // The result alone could hide a wrong reason, so the failed state and the message are
        // checked too.
        EXPECT_FALSE(c.read(s));
        EXPECT_TRUE(s.failed());
        EXPECT_NE(s.error().find(c.error), std::string::npos) << s.error();
    }
    // A failed read leaves its target alone.
    StateStream s = StateStream::ForReading(record);
    // The value is an int while the record starts with a float, so the read must fail before it
    // stores anything.
    int untouched = 42;
    EXPECT_FALSE(s.Read(untouched));
    EXPECT_EQ(untouched, 42);

    StateStream big = StateStream::ForWriting();
    // Sixty vectors are more than one record may hold. The stream turns to failed instead of
    // growing past kMaxBytes.
    for (int i = 0; i < 60; ++i) big.Write(Vector3{1, 2, 3});
    EXPECT_TRUE(big.failed());
    EXPECT_LE(big.bytes().size(), StateStream::kMaxBytes);
}

TEST(Network, OfflineModeIsARoomOfOne) {
    Phone p;
    // No hub or server is set: the room exists inside the client, and stepping this one World is
    // enough.
    p.net().settings.offlineMode = true;
    p.net().settings.autoJoinLobby = false;
    ASSERT_TRUE(p.net().Connect());
    StepFrames(p.world, 3);
    EXPECT_TRUE(p.net().InRoom());
    EXPECT_TRUE(p.net().IsMasterClient());
    EXPECT_EQ(p.Entries("Room:On"), (Journal{"Room:OnConnectedToMaster", "Room:OnJoinedRoom"}));
    GameObject* f = p.net().Instantiate("Fighter", {}, Quaternion::Identity());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->GetComponent<NetworkView>()->isMine);
    // Buffering has no later joiner to serve here; the call still runs on the phone itself, as the
    // entry checked next shows.
    EXPECT_TRUE(f->GetComponent<NetworkView>()->RPC("SetStage", RpcTarget::AllBuffered, {Value::Int(2)}));
    EXPECT_TRUE(p.Has("Fighter:SetStage 2"));
    EXPECT_TRUE(p.View(5)->IsMine());
    p.net().Disconnect();
    // The callback is checked after one more frame, so a test should not look for it straight
    // after Disconnect.
    StepFrames(p.world, 1);
    EXPECT_TRUE(p.Has("Room:OnDisconnected ClientDisconnect"));
    EXPECT_FALSE(p.net().IsConnected());
}

TEST(Network, AFailedConnectComesWithItsCause) {
    struct Case {
        const char* what;
        std::function<void(NetworkSettings&, rooms::MemoryHub&)> set;
        std::string entry;
    };
    std::vector<Case> cases = {
        {"no server behind the hub", [](NetworkSettings& s, rooms::MemoryHub& hub) { s.hub = &hub; },
         "Room:OnFailedToConnect ServerUnreachable"},
        {"an address that cannot be read",
         [](NetworkSettings& s, rooms::MemoryHub&) { s.serverAddress = "127.0.0.1:port"; },
         "Room:OnFailedToConnect InvalidAddress"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the phone so that it is destroyed after it; the phone's settings may
        // hold a pointer to this hub.
        rooms::MemoryHub hub;
        Phone p;
        c.set(p.net().settings, hub);
        // The result is left unchecked because the check is on the callback, which has to name the
        // cause in both cases.
        p.net().ConnectUsingSettings("1.5");
        // Up to 400 * 16 ms = 6.4 s of hub time, ending early once the entry is there. No relay
        // runs in either case.
        for (int i = 0; i < 400 && !p.Has(c.entry); ++i) {
            hub.Advance(16);
            p.world.Step(kFrame);
        }
        EXPECT_TRUE(p.Has(c.entry));
        EXPECT_EQ(p.net().connectionState(), ConnectionState::Disconnected);
    }
}

// A UDP port on 127.0.0.1 that nothing listens on right now.
std::uint16_t FreeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port stays 0 from the initializer, which asks the system to pick a free one.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    std::uint16_t port = 0;
    // getsockname reads back the port that was picked, in network byte order. If either call fails
    // the result stays 0, which the caller treats as a failure.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    // Closed before returning so that the embedded relay can bind the same port.
    close(fd);
    return port;
}

TEST(Network, TwoCopiesMeetOverENetThroughTheEmbeddedRelay) {
    std::uint16_t port = FreeLoopbackPort();
    ASSERT_NE(port, 0);
    Phone a, b;
    for (Phone* p : {&a, &b}) {
        // Both phones get the same port and the same factory; what differs is who comes first. The
        // first finds no relay there and starts one, the second finds that one.
        p->net().settings.embeddedRelayPort = port;
        p->net().settings.relayProbeTimeoutMs = 300;
        p->net().settings.embeddedRelay = LoopbackRelayFactory();
        p->net().settings.autoJoinLobby = false;
    }
    auto runUntil = [&](const std::function<bool()>& done) {
        // Real sockets need real time, so the limit is ten seconds of wall clock and not a number
        // of frames. The short sleep leaves time for packets between steps.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            a.world.Step(kFrame);
            b.world.Step(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    ASSERT_TRUE(a.net().ConnectUsingSettings("1.5"));
    EXPECT_EQ(a.net().connectionState(), ConnectionState::FindingRelay);
    ASSERT_TRUE(runUntil([&] { return a.net().InRoom(); }));
    EXPECT_EQ(a.LogCount("started the embedded one"), 1u);
    // Started only once a is in its room, so the relay is known to be listening when b probes the
    // port.
    ASSERT_TRUE(b.net().ConnectUsingSettings("1.5"));
    ASSERT_TRUE(runUntil([&] { return b.net().InRoom() && a.net().PlayerCount() == 2; }));
    EXPECT_EQ(b.LogCount("a relay already listens on 127.0.0.1:" + std::to_string(port)), 1u);

    GameObject* fighter = a.net().Instantiate("Fighter", {0, 1, 0}, Quaternion::Identity());
    ASSERT_NE(fighter, nullptr);
    NetworkView& view = *fighter->GetComponent<NetworkView>();
    fighter->GetComponent<NetProbe>()->hp = 12.5f;
    ASSERT_TRUE(runUntil([&] { return b.View(view.viewID) != nullptr; }));
    EXPECT_TRUE(view.RPC("Note", RpcTarget::All, {Value::Int(1)}));
    EXPECT_TRUE(view.RPC("Note", RpcTarget::All, {Value::Int(2)}));
    // Calls and state records are waited for together, since one may arrive before the other.
    // Probe cannot be null here because the view was seen above.
    ASSERT_TRUE(runUntil([&] { return b.Entries("Fighter:Note").size() == 2 && b.Probe(view.viewID)->hp == 12.5f; }));
    EXPECT_EQ(b.Entries("Fighter:Note"), (Journal{"Fighter:Note [1]", "Fighter:Note [2]"}));
}

}  // namespace
}  // namespace kestrune::test
