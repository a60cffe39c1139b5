// The animator: parameters and transitions (triggers, bools, exit times, derived controllers),
// clip events (order, loops, hit-stop, callees that change everything), child windows, tracks,
// and the loader's fault reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/animator.h"
#include "platform/animator_library.h"
#include "world_fixture.h"

namespace kestrune::test {
namespace {

// Receives the clip events; a few of them do rude things to the animator that called them.
class Listener : public Behaviour {
    // The macro declares the StaticType that is defined below the class.
    KESTRUNE_COMPONENT(Listener)
public:
    std::vector<std::string>* journal = nullptr;  // owned by the test, so it outlives the object

    void Note(std::string s) { journal->push_back(s); }
    void NoteInt(int i) { journal->push_back("i" + std::to_string(i)); }
    // The entry is written before the speed changes, so the journal shows the event itself even
    // though the rest of the pass is held.
    void Freeze() {
        journal->push_back("freeze");
        GetComponent<Animator>()->speed = 0;
    }
    // Play fires Idle's time-0 event inside this call, so "idle0" lands in the journal right after
    // "interrupt".
    void Interrupt() {
        journal->push_back("interrupt");
        GetComponent<Animator>()->Play("Idle");
    }
    // The journal entry comes first, and nothing of this object is touched after Destroy.
    void DestroySelf() {
        journal->push_back("destroy");
        world().Destroy(&gameObject());
    }
    void Deactivate() {
        journal->push_back("deactivate");
        gameObject().SetActive(false);
    }
};

const TypeInfo& Listener::StaticType() {
    // The operation names are what a clip's "function" strings refer to. A method left out of this
    // list could not be found by an event, which is the situation the "unheard" clips create with
    // a name that is not here.
    static const TypeInfo t = DefineType<Listener, Behaviour>(
        "Listener", {},
        {Operation("Note", &Listener::Note), Operation("NoteInt", &Listener::NoteInt),
         Operation("Freeze", &Listener::Freeze), Operation("Interrupt", &Listener::Interrupt),
         Operation("DestroySelf", &Listener::DestroySelf), Operation("Deactivate", &Listener::Deactivate)});
    return t;
}

// Stands in for the physics collider: the animator finds it by its type name.
class FakeBoxCollider : public Component {
    KESTRUNE_COMPONENT(FakeBoxCollider)
public:
    // The default differs from the size in the clip's window, so a test can tell that the window
    // wrote it.
    Vector3 size{1, 1, 1};
};

const TypeInfo& FakeBoxCollider::StaticType() {
    // Registered as "BoxCollider", not under the class name, because the lookup goes by this
    // string.
    static const TypeInfo t =
        DefineType<FakeBoxCollider, Component>("BoxCollider", {Field("size", &FakeBoxCollider::size)});
    return t;
}

// Attack1 is a plain bool here, so it stays set after its transition; Evade is the one trigger.
// Order in the list matters: from Run with Run false and Attack1 true, both Run -> Idle and Run ->
// Attack1 are ready, and the tests expect the earlier one to win.
constexpr const char* kGraph = R"({
  "parameters": [ {"name": "Run", "type": "bool"}, {"name": "Attack1", "type": "bool"},
                  {"name": "Attack2", "type": "bool"}, {"name": "Dead", "type": "bool"},
                  {"name": "Bored", "type": "bool"}, {"name": "Evade", "type": "trigger"} ],
  "defaultState": "Idle",
  "states": [ {"name": "Idle", "loop": true}, {"name": "Run", "loop": true}, {"name": "Attack1"},
              {"name": "Attack2"}, {"name": "Evade"}, {"name": "Taunt"}, {"name": "Die"} ],
  "transitions": [
    {"from": "*", "to": "Die", "conditions": [{"parameter": "Dead", "is": true}]},
    {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Run", "is": true}], "blend": 0.1},
    {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Run", "is": false}]},
    {"from": "Idle", "to": "Attack1", "conditions": [{"parameter": "Attack1", "is": true}]},
    {"from": "Run", "to": "Attack1", "conditions": [{"parameter": "Attack1", "is": true}]},
    {"from": "Attack1", "to": "Attack2", "conditions": [{"parameter": "Attack2", "is": true}], "exitTime": 0.55},
    {"from": "Attack1", "to": "Idle", "exitTime": 1.0},
    {"from": "Attack2", "to": "Idle", "exitTime": 1.0},
    {"from": "Idle", "to": "Evade", "conditions": [{"parameter": "Evade", "is": true}]},
    {"from": "Run", "to": "Evade", "conditions": [{"parameter": "Evade", "is": true}]},
    {"from": "Evade", "to": "Idle", "exitTime": 1.0},
    {"from": "Idle", "to": "Taunt", "conditions": [{"parameter": "Bored", "is": true}], "exitTime": 0.9},
    {"from": "Taunt", "to": "Idle", "exitTime": 1.0}
  ] })";

// Takes over the whole base graph and changes the kind of Attack1 from bool to trigger, so one
// request gives one attack.
constexpr const char* kOpponent = R"({"base": "graph", "triggers": ["Attack1"]})";

// Frames at 1/60 s: Attack1's events at 0.3 / 0.45 fall in frames 11 / 17, its window [0.2, 0.6)
// in frames 8 .. 21, the Attack2 exit time 0.55 in frame 20.
constexpr const char* kClips = R"({ "clips": {
  "Idle": {"length": 1.0, "events": [ {"time": 0.55, "function": "Note", "string": "idle.55"},
                                      {"time": 0.0, "function": "Note", "string": "idle0"} ]},
  "Run": {"length": 0.5},
  "Attack1": {"length": 0.6,
    "events": [ {"time": 0.0, "function": "Note", "string": "a1"}, {"time": 0.3, "function": "NoteInt", "int": 1},
                {"time": 0.45, "function": "NoteInt", "int": 2} ],
    "windows": [ {"child": "BoxAttack", "start": 0.2, "end": 0.6, "offset": [0, 1, 0.8], "size": [0.8, 0.7, 0.6]} ]},
  "Attack2": {"length": 0.5, "events": [ {"time": 0.0, "function": "Note", "string": "a2"} ]},
  "Evade": {"length": 0.3, "events": [ {"time": 0.0, "function": "Note", "string": "evade"} ]},
  "Taunt": {"length": 0.5, "events": [ {"time": 0.0, "function": "Note", "string": "taunt"} ]},
  "Die": {"length": 1.0, "events": [ {"time": 0.0, "function": "Note", "string": "die"} ]}
} })";

// Character sets layered over the default one, each overriding Attack1 only.
constexpr const char* kOverrides[][2] = {
    {"hitstop", R"({"clips": {"Attack1": {"length": 0.6, "events": [
        {"time": 0.3, "function": "Freeze"}, {"time": 0.3, "function": "NoteInt", "int": 1},
        {"time": 0.45, "function": "NoteInt", "int": 2} ]}}})"},
    {"interrupt", R"({"clips": {"Attack1": {"length": 0.6, "events": [
        {"time": 0.1, "function": "Interrupt"}, {"time": 0.2, "function": "NoteInt", "int": 9} ]}}})"},
    {"destroy", R"({"clips": {"Attack1": {"length": 0.6, "events": [
        {"time": 0.1, "function": "DestroySelf"}, {"time": 0.2, "function": "NoteInt", "int": 9} ]}}})"},
    {"deactivate", R"({"clips": {"Attack1": {"length": 0.6, "events": [
        {"time": 0.1, "function": "Deactivate"}, {"time": 0.2, "function": "NoteInt", "int": 9} ]}}})"},
    {"unheard", R"({"clips": {"Attack1": {"length": 0.6, "events": [
        {"time": 0.1, "function": "NobodyListens"}, {"time": 0.2, "function": "NoteInt", "int": 9} ]}}})"},
    {"tracks", R"({"clips": {"Idle": {"length": 1.0,
        "root": [ {"time": 0, "position": [0, 0, 0], "rotation": [0, 0, 0]},
                  {"time": 1, "position": [0, 2, 0], "rotation": [0, 90, 0]} ],
        "bones": [ {"bone": "Body/ArmR", "keys": [ {"time": 0, "rotation": [0, 0, 0]},
                                                  {"time": 1, "rotation": [-80, 0, 0]} ]} ],
        "children": [ {"child": "Body", "keys": [ {"time": 0, "position": [0, 0, 0], "rotation": [0, 0, 0]},
                                                 {"time": 1, "position": [2, 0, 4], "rotation": [0, 80, 20]} ]} ]}}})"},
};

// The graph has to be loaded before the opponent, which names it as its base.
AnimatorControllerLibrary LoadData() {
    AnimatorControllerLibrary lib;
    bool ok = lib.LoadText("graph", kGraph, "graph.json") && lib.LoadText("opponent", kOpponent, "opponent.json") &&
              lib.LoadText("default", kClips, "default.json");
    // LoadText stands to the left of && so that each override is still loaded after an earlier one
    // has failed.
    for (const auto& o : kOverrides) ok = lib.LoadText(o[0], o[1], std::string(o[0]) + ".json") && ok;
    // EXPECT is used because an ASSERT cannot return from a function that has a result; the first
    // error becomes the failure message.
    EXPECT_TRUE(ok) << (lib.errors().empty() ? "" : lib.errors().front());
    return lib;
}

// A fighter-like object: the listener, an inactive attack box with a collider, a bone, the animator.
struct Rig {
    // An empty clipsOver means the default clips alone. The rig is ready but not stepped, so each
    // test decides what happens in the first frame.
    explicit Rig(const std::string& controller = "graph", const std::string& clipsOver = "")
        : lib(LoadData()), w(Prefs::InMemory(), WorldSettings{1, false}) {
        fighter = &AddFighter("Fighter", controller, clipsOver);
        // These pointers are borrowed from the world and are not refreshed, so after the fighter
        // is destroyed a test may use just the world and the journal.
        listener = fighter->GetComponent<Listener>();
        box = fighter->FindChild("BoxAttack");
        collider = box->GetComponent<FakeBoxCollider>();
        arm = fighter->Find("Body/ArmR");
        anim = fighter->GetComponent<Animator>();
    }
    // Can be called again for a second fighter in the same world; all fighters write to the one
    // journal, so counts add up over them.
    GameObject& AddFighter(const std::string& name, const std::string& controller, const std::string& clipsOver) {
        GameObject& o = w.CreateObject(name);
        o.AddComponent<Listener>().journal = &journal;
        GameObject& attackBox = w.CreateObject("BoxAttack", &o);
        // Starts inactive, so that an active box can be put down to a clip window.
        attackBox.SetActive(false);
        attackBox.AddComponent<FakeBoxCollider>();
        w.CreateObject("ArmR", &w.CreateObject("Body", &o));
        ClipLayers layers;
        // The override goes in front of the default layer and wins for the clips it has. Its clip
        // replaces the default one whole: with "hitstop", Attack1 no longer has its "a1" event.
        if (!clipsOver.empty()) layers.push_back(lib.FindClips(clipsOver));
        layers.push_back(lib.FindClips("default"));
        // Setting the controller fires no events yet: a test that plays Attack1 straight
        // afterwards finds "a1" in the journal without an "idle0" before it.
        o.AddComponent<Animator>().SetController(lib.FindController(controller), layers);
        return o;
    }
    std::string State() const { return anim->GetCurrentStateInfo(0).name; }
    // Counts whole loops as well: a looping state that has run two and a half times reports 2.5,
    // not 0.5.
    float Time() const { return anim->GetCurrentStateInfo(0).normalizedTime; }
    const std::vector<std::string>& Journal() const { return journal; }
    int Count(const std::string& entry) const { return int(std::count(journal.begin(), journal.end(), entry)); }

    // Declared before the World and therefore destroyed after it, so the loaded data is still
    // there during the world's teardown.
    AnimatorControllerLibrary lib;
    std::vector<std::string> journal;  // before the World, whose teardown may still report
    World w;
    GameObject* fighter;
    Listener* listener;
    GameObject* box;
    FakeBoxCollider* collider;
    GameObject* arm;
    Animator* anim;
};

using Strings = std::vector<std::string>;

TEST(StringToHash, IsFnv1a32) {
    // The static_assert also proves that the hash can be computed at compile time.
    static_assert(StringToHash("") == 0x811c9dc5u);
    EXPECT_EQ(StringToHash("a"), 0xe40c292cu);
    EXPECT_EQ(StringToHash("foobar"), 0xbf9cf968u);
}

TEST(Animator, TriggerIsConsumedByExactlyOneTransition) {
    Rig r;
    r.anim->SetTrigger("Evade");
    // One frame is enough: Idle is the default state and its Evade transition has no exit time.
    r.w.Step(kFrame);
    EXPECT_EQ(r.State(), "Evade");
    EXPECT_FALSE(r.anim->GetBool("Evade")) << "taking the transition consumes the trigger";
    // Set while no transition of Evade reads it: it waits, and is taken once back in Idle.
    r.anim->SetTrigger("Evade");
    // Evade lasts 0.3 s, or 18 frames. The first run ends, the waiting trigger starts a second,
    // and that one ends too, all well within 60 frames. A trigger that was not consumed would
    // start a third.
    StepFrames(r.w, 60);
    EXPECT_EQ(r.Count("evade"), 2);
    EXPECT_EQ(r.State(), "Idle");
    EXPECT_FALSE(r.anim->GetBool("Evade"));
}

// The same request as a bool (the local fighter) and as a trigger (the derived opponent graph).
TEST(Animator, BoolRequestFromSeveralStatesAndDerivedTrigger) {
    struct Case {
        const char* controller;
        const char* from;
        bool holdRun;
        std::vector<std::string> states;  // one transition a frame: each state stays for a frame
        int attacksIn2s;                  // a bool stays set, so the attack runs again after each return to Idle
    };
    // "Run" without holding it needs two frames: the first goes to Idle, the second to Attack1. In
    // the opponent graph the trigger has to survive that first transition, which does not read it.
    for (const Case& c :
         {Case{"graph", "Idle", false, {"Attack1"}, 4}, Case{"graph", "Run", true, {"Attack1"}, 4},
          Case{"graph", "Run", false, {"Idle", "Attack1"}, 4}, Case{"opponent", "Idle", false, {"Attack1"}, 1},
          Case{"opponent", "Run", false, {"Idle", "Attack1"}, 1}}) {
        SCOPED_TRACE(std::string(c.controller) + " from " + c.from + (c.holdRun ? " holding Run" : ""));
        Rig r(c.controller);
        // Lets the default state start before Play replaces it, and is not counted in the two
        // seconds below.
        r.w.Step(kFrame);
        r.anim->Play(c.from);
        r.anim->SetBool("Run", c.holdRun);
        r.anim->SetBool("Attack1", true);
        for (const std::string& state : c.states) {
            r.w.Step(kFrame);
            EXPECT_EQ(r.State(), state);
        }
        // In the base graph the bool is still set after the attack began; in the derived one the
        // transition has used up the trigger.
        EXPECT_EQ(r.anim->GetBool("Attack1"), std::string(c.controller) == "graph");
        // Run is released so that later returns to Idle go straight to Attack1; Idle -> Run is
        // earlier in the list and would cause a detour.
        r.anim->SetBool("Run", false);
        // Fills up to 120 frames. An attack takes 36 frames and the way back through Idle about
        // one more, so attacks start near frames 1, 38, 75 and 112: four with the bool, and just
        // the first with the trigger.
        StepFrames(r.w, 120 - int(c.states.size()));
        EXPECT_EQ(r.Count("a1"), c.attacksIn2s);
    }
    Rig evading;
    evading.anim->Play("Evade");
    evading.anim->SetBool("Attack1", true);
    evading.w.Step(kFrame);
    EXPECT_EQ(evading.State(), "Evade") << "Evade has no transition to Attack1";

    Rig dying;
    dying.anim->SetBool("Dead", true);
    // Dead stays true for all ten frames, so the any-state transition is ready in each of them,
    // even while Die is playing.
    StepFrames(dying.w, 10);
    EXPECT_EQ(dying.State(), "Die");
    EXPECT_EQ(dying.Count("die"), 1) << "an any-state transition does not re-enter its own target";
}

TEST(Animator, ExitTimeGatesTheTransition) {
    Rig r;
    r.anim->Play("Attack1");
    r.anim->SetBool("Attack2", true);
    int frame = 0;
    // The bound of 60 keeps a transition that does not come from hanging the test.
    while (r.State() == "Attack1" && frame < 60) {
        r.w.Step(kFrame);
        ++frame;
    }
    // 0.33 s at 60 frames a second is 19.8 frames, so frame 20 is the first to pass the exit time.
    EXPECT_EQ(frame, 20) << "Attack2 waits for 0.55 of Attack1 (0.33 s)";
    EXPECT_EQ(r.State(), "Attack2");

    // No conditions, exit time 1 on a non-looping clip: leaves when the clip ends.
    Rig held;
    held.anim->Play("Attack2");
    // Attack2 lasts 0.5 s, or 30 frames. Checking at 29 and at 31 leaves room for rounding in the
    // summed frame times.
    StepFrames(held.w, 29);
    EXPECT_EQ(held.State(), "Attack2");
    StepFrames(held.w, 2);
    EXPECT_EQ(held.State(), "Idle");

    // Looping Idle, exit time 0.9: within the current loop, or crossed by a frame that wraps.
    struct Case {
        // The start is in loops and the duration in seconds; Idle is 1 s long, so the two can
        // simply be added.
        float start, seconds;
        bool taunts;
    };
    // 0.2 -> 0.4 and 0.5 -> 0.8 stay below 0.9. 0.85 -> 1.05 crosses it and wraps in one frame.
    // 1.3 -> 1.4 is past 0.9 in total but at 0.4 within its loop, so it stays; 1.95 -> 1.96 is at
    // 0.95 and leaves.
    for (Case c : {Case{0.2f, 0.2f, false}, Case{0.85f, 0.2f, true}, Case{1.3f, 0.1f, false}, Case{1.95f, 0.01f, true},
                   Case{0.5f, 0.3f, false}}) {
        SCOPED_TRACE("Idle from " + std::to_string(c.start) + " for " + std::to_string(c.seconds) + " s");
        Rig loop;
        loop.anim->Play("Idle", 0, c.start);
        loop.anim->SetBool("Bored", true);
        // A single step of the whole duration, so that the wrap falls inside one frame.
        loop.w.Step(c.seconds);
        EXPECT_EQ(loop.State(), c.taunts ? "Taunt" : "Idle");
    }
}

TEST(Animator, EventsFireInTimeOrderOncePerPassAndEachLoop) {
    Rig attack;
    attack.anim->Play("Attack1");
    EXPECT_EQ(attack.Journal(), (Strings{"a1"})) << "a time-0 event fires on Play";
    // 0.3 s is half of the 0.6 s clip, so the frame runs from 0 to 0.5 and must fire both events
    // in time order.
    attack.w.Step(0.3f);  // one long frame passes 0.3 and 0.45
    EXPECT_EQ(attack.Journal(), (Strings{"a1", "i1", "i2"}));
    // Ten more frames lead to about 0.78; events already passed must not fire again.
    StepFrames(attack.w, 10);
    EXPECT_EQ(attack.Journal().size(), 3u);

    Rig idle;  // looping, events written out of order in the file
    StepFrames(idle.w, 150);
    // 150 frames are 2.5 loops: the events come at 0, 0.55, 1, 1.55 and 2, and the next one, at
    // 2.55, is not reached.
    EXPECT_EQ(idle.Journal(), (Strings{"idle0", "idle.55", "idle0", "idle.55", "idle0"}));
    EXPECT_NEAR(idle.Time(), 2.5f, 1e-4f) << "a looping state reports its total time";

    Rig wrap;
    wrap.anim->Play("Idle", 0, 0.5f);
    EXPECT_TRUE(wrap.Journal().empty()) << "Play at 0.5 fires only events at 0.5";
    wrap.anim->speed = 3;
    // 0.3 s at speed 3 is 0.9 of a loop. The pass crosses 0.55 and then the time-0 event of the
    // next loop at 1.0, but stops short of 1.55.
    wrap.w.Step(0.3f);  // 0.5 -> 1.4 in one frame
    EXPECT_EQ(wrap.Journal(), (Strings{"idle.55", "idle0"}));
}

TEST(Animator, SpeedZeroHoldsEverythingAndResumesExactly) {
    Rig frozen, straight;
    for (Rig* r : {&frozen, &straight}) r->anim->Play("Attack1");
    // Frame 12 is after the first NoteInt event (frame 11) and inside the window, so both the
    // journal and the box have something to hold.
    StepFrames(frozen.w, 12);
    ASSERT_TRUE(frozen.box->activeSelf());
    frozen.anim->speed = 0;
    // Dead would send any state to Die, so it shows that a frozen animator does not look at its
    // transitions. It is taken back before the speed returns, or the resumed animator would leave
    // Attack1.
    frozen.anim->SetBool("Dead", true);
    float held = frozen.Time();
    StepFrames(frozen.w, 50);
    EXPECT_EQ(frozen.Time(), held);
    EXPECT_EQ(frozen.Journal(), (Strings{"a1", "i1"}));
    EXPECT_TRUE(frozen.box->activeSelf());
    EXPECT_EQ(frozen.State(), "Attack1") << "no transition while frozen";
    frozen.anim->SetBool("Dead", false);
    frozen.anim->speed = 1;
    StepFrames(frozen.w, 8);
    StepFrames(straight.w, 20);
    // Exact equality is possible because both rigs add the same 20 frame times (12 + 8 against
    // 20); the 50 frozen frames must add nothing at all.
    EXPECT_EQ(frozen.Time(), straight.Time());
    EXPECT_EQ(frozen.Journal(), straight.Journal());
    EXPECT_EQ(frozen.box->activeSelf(), straight.box->activeSelf());

    // An event that freezes its own animator (hit-stop) holds the rest of the pass, even the
    // events at the same time, until the speed comes back.
    Rig hit("graph", "hitstop");
    hit.anim->Play("Attack1");
    // Without the freeze this step would end at 0.5, past all three events.
    hit.w.Step(0.3f);
    EXPECT_EQ(hit.Journal(), (Strings{"freeze"}));
    // The time is that of the freezing event, not the end of the frame, so nothing between 0.3 and
    // 0.5 is lost.
    EXPECT_FLOAT_EQ(hit.Time(), 0.3f);
    StepFrames(hit.w, 5);
    EXPECT_EQ(hit.Journal(), (Strings{"freeze"}));
    hit.anim->speed = 1;
    // The NoteInt event at 0.3 was still pending and fires first on resuming, while Freeze itself
    // does not fire a second time.
    hit.w.Step(kFrame);
    EXPECT_EQ(hit.Journal(), (Strings{"freeze", "i1"}));
    // Seven frames after the resume the time is about 0.3 + 7/36 = 0.49, past the event at 0.45.
    StepFrames(hit.w, 6);
    EXPECT_EQ(hit.Journal(), (Strings{"freeze", "i1", "i2"}));
}

TEST(Animator, PlayRestartsTheCurrentStateEvenWhenFrozen) {
    Rig r;
    r.anim->Play("Attack1");
    // 15 frames reach about 0.42: past the event at 0.3, before the one at 0.45.
    StepFrames(r.w, 15);
    EXPECT_EQ(r.Journal(), (Strings{"a1", "i1"}));
    r.anim->Play("Attack1");
    // The time-0 event fires inside Play itself, with no step in between.
    EXPECT_EQ(r.Journal(), (Strings{"a1", "i1", "a1"}));
    EXPECT_EQ(r.Time(), 0.0f);
    StepFrames(r.w, 15);
    // The restart also rearms the later events, so "i1" comes again at the same frame count.
    EXPECT_EQ(r.Journal(), (Strings{"a1", "i1", "a1", "i1"}));
    r.anim->speed = 0;
    // Speed 0 stops the clock but not Play: the state changes and its time-0 event fires without a
    // step.
    r.anim->Play("Attack2");
    EXPECT_EQ(r.Journal().back(), "a2");
    EXPECT_EQ(r.State(), "Attack2");
}

TEST(Animator, WindowDrivesTheChildAndSwitchesItOffWhenLeftEarly) {
    Rig r;
    r.anim->Play("Attack1");
    // Frame 7 is at 0.194 and frame 8 at 0.222, on either side of the window's start at 0.2.
    StepFrames(r.w, 7);
    EXPECT_FALSE(r.box->activeSelf());
    r.w.Step(kFrame);
    EXPECT_TRUE(r.box->activeSelf());
    // Opening the window also writes its offset and size to the child, replacing the collider's
    // default of 1 on each axis.
    EXPECT_EQ(r.box->transform().localPosition, (Vector3{0, 1, 0.8f}));
    EXPECT_EQ(r.collider->size, (Vector3{0.8f, 0.7f, 0.6f}));
    // 22 frames in all give 0.611, just past the end.
    StepFrames(r.w, 14);
    EXPECT_FALSE(r.box->activeSelf()) << "the window ends at 0.6";

    struct Case {
        const char* how;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*leave)(Rig&);
    };
    // Each way leaves Attack1 at frame 12, long before the window's own end in frame 22, so the
    // box must be switched off by the leaving. Play and disabling have to do it at once; just the
    // transition needs a step.
    for (Case c : {Case{"transition",
                        [](Rig& x) {
                            x.anim->SetBool("Dead", true);
                            x.w.Step(kFrame);
                        }},
                   Case{"Play", [](Rig& x) { x.anim->Play("Idle"); }},
                   Case{"disable", [](Rig& x) { x.anim->SetEnabled(false); }}}) {
        SCOPED_TRACE(c.how);
        Rig early;
        early.anim->Play("Attack1");
        StepFrames(early.w, 12);
        ASSERT_TRUE(early.box->activeSelf());
        c.leave(early);
        EXPECT_FALSE(early.box->activeSelf());
    }
}

TEST(Animator, CalleesMayReplayDestroyOrDeactivateMidPass) {
    {
        Rig r("graph", "interrupt");
        r.anim->Play("Attack1");
        // 0.2 s covers a third of Attack1, so the events at 0.1 and 0.2 both fall in this one
        // pass. The callee runs at 0.1, and "i9" would show that the pass went on regardless.
        r.w.Step(0.2f);
        EXPECT_EQ(r.Journal(), (Strings{"interrupt", "idle0"})) << "the old pass ends with the Play";
        EXPECT_EQ(r.State(), "Idle");
    }
    {
        Rig r("graph", "destroy");
        r.anim->Play("Attack1");
        r.w.Step(0.2f);
        EXPECT_EQ(r.Journal(), (Strings{"destroy"}));
        // Even the search that includes inactive objects no longer finds the fighter.
        EXPECT_EQ(r.w.FindIncludingInactive("Fighter"), nullptr);
        // One more frame checks that the world does not go on updating the destroyed animator.
        r.w.Step(kFrame);
    }
    {
        Rig r("graph", "deactivate");
        r.anim->Play("Attack1");
        r.w.Step(0.2f);
        EXPECT_EQ(r.Journal(), (Strings{"deactivate"}));
        // While the object is inactive its animator stands still, so these frames bring the event
        // at 0.2 no closer.
        StepFrames(r.w, 3);
        r.fighter->SetActive(true);
        // The time goes on from 0.1: three frames reach 0.183 and the fourth 0.211, which is why
        // "i9" appears one step later.
        StepFrames(r.w, 3);
        EXPECT_EQ(r.Journal(), (Strings{"deactivate"}));
        r.w.Step(kFrame);
        EXPECT_EQ(r.Journal(), (Strings{"deactivate", "i9"})) << "the pass resumes where the event left it";
    }
}

TEST(Animator, FaultsAtRunTimeAreLoggedOnce) {
    Rig r("graph", "unheard");
    // The second fighter shares the world and its log, so the test also covers the same fault
    // coming from two animators.
    Animator* second = r.AddFighter("Second", "graph", "unheard").GetComponent<Animator>();
    for (int i = 0; i < 3; ++i) {
        for (Animator* a : {r.anim, second}) {
            a->Play("Attack1");
            // A name without a state leaves the running Attack1 alone, which the later "i9" events
            // confirm.
            a->Play("Atack1");
        }
        r.w.Step(0.2f);
    }
    // Three rounds with two animators make six: the event after the unheard one still fires each
    // time.
    EXPECT_EQ(r.Count("i9"), 6) << "the other events still fire";
    // Counts the log lines that contain the text. Each fault happened six times, but must have
    // left a single line.
    auto lines = [&](const char* text) {
        return std::count_if(r.w.log.Recent().begin(), r.w.log.Recent().end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(lines("\"NobodyListens\""), 1);
    EXPECT_EQ(lines("clip \"Attack1\""), 1);
    EXPECT_EQ(lines("Play(\"Atack1\")"), 1);
}

TEST(Animator, RootAndBoneTracksAndReflection) {
    Rig r("graph", "tracks");
    StepFrames(r.w, 15);  // Idle at 0.25
    // Tracks are interpolated between keys: at a quarter of the clip the height is 2 * 0.25, the
    // root's yaw 90 * 0.25 and the arm's pitch -80 * 0.25.
    EXPECT_NEAR(r.fighter->transform().localPosition.y, 0.5f, 1e-4f);
    EXPECT_LT(Angle(r.fighter->transform().localRotation, Quaternion::Euler(0, 22.5f, 0)), 0.1f);
    EXPECT_LT(Angle(r.arm->transform().localRotation, Quaternion::Euler(-20, 0, 0)), 0.1f);

    Rig headless("graph", "tracks");
    // Turns off the bone tracks alone; the root and child tracks must give the same result as in
    // the first rig.
    headless.anim->animateBones = false;
    StepFrames(headless.w, 15);
    EXPECT_EQ(headless.arm->transform().localRotation, Quaternion::Identity());
    EXPECT_NEAR(headless.fighter->transform().localPosition.y, 0.5f, 1e-4f) << "the root track is not visual";
    // A child's track moves it in both, and a mirrored object takes it mirrored in x.
    for (Rig* rig : {&r, &headless}) {
        const Transform& body = rig->fighter->FindChild("Body")->transform();
        // The child's end key is (2, 0, 4) with angles (0, 80, 20), and a quarter of it is (0.5,
        // 0, 1) with (0, 20, 5).
        EXPECT_LT((body.localPosition - Vector3{0.5f, 0, 1}).Magnitude(), 1e-4f);
        EXPECT_LT(Angle(body.localRotation, Quaternion::Euler(0, 20, 5)), 0.1f);
    }
    Rig mirrored("graph", "tracks");
    mirrored.anim->mirrorChildTracks = true;
    StepFrames(mirrored.w, 15);
    const Transform& body = mirrored.fighter->FindChild("Body")->transform();
    // Mirroring in x flips the x position and also the turns about y and z, while the z position
    // keeps its sign.
    EXPECT_LT((body.localPosition - Vector3{-0.5f, 0, 1}).Magnitude(), 1e-4f);
    EXPECT_LT(Angle(body.localRotation, Quaternion::Euler(0, -20, -5)), 0.1f);

    const TypeInfo* type = r.w.types.Find("Animator");
    ASSERT_NE(type, nullptr);
    std::string error;
    // Goes through the type's field table instead of the member, and the next check reads the
    // member to see that the value arrived.
    EXPECT_TRUE(type->FindField("speed")->set(*r.anim, Value::Float(0.5f), r.w, error));
    EXPECT_EQ(r.anim->speed, 0.5f);
    EXPECT_EQ(type->FindField("state")->get(*r.anim).s, "Idle");
    // "state" can be read by name but not written; a state is changed through Play or a
    // transition.
    EXPECT_FALSE(type->FindField("state")->set(*r.anim, Value::String("Run"), r.w, error));
}

// ---------------------------------------------------------------- loading

TEST(AnimatorLibrary, ReportsEachFaultWithFileAndPath) {
    const std::string params = R"("parameters": [{"name": "Go", "type": "bool"}], "defaultState": "A")";
    const std::string states = R"("states": [{"name": "A"}, {"name": "B", "loop": true}])";
    // Wraps the transitions under test in an otherwise valid graph, so a reported fault can come
    // from them alone. A does not loop and B does.
    auto graph = [&](const std::string& transitions) {
        return "{" + params + ", " + states + ", \"transitions\": [" + transitions + "]}";
    };
    // Does the same for clips: one clip "A" of length 1, with the body added to it.
    auto clip = [](const std::string& body) { return R"({"clips": {"A": {"length": 1, )" + body + "}}}"; };
    struct Case {
        std::string json, fault;
    };
    // Each row pairs a document with the start of its expected message: the path to the faulty
    // value, then the reason. An exit time of 1.5 is a fault because A does not loop and so ends
    // at 1.
    const Case cases[] = {
        {graph(R"({"from": "A", "to": "B", "conditions": [{"parameter": "Og", "is": true}]})"),
         "transitions[0].conditions[0].parameter: unknown parameter \"Og\""},
        {graph(R"({"from": "A", "to": "C", "exitTime": 1})"), "transitions[0].to: unknown state \"C\""},
        {graph(R"({"from": "Z", "to": "B", "exitTime": 1})"), "transitions[0].from: unknown state \"Z\""},
        {graph(R"({"from": "A", "to": "B"})"), "transitions[0]: a transition without conditions needs an exitTime"},
        {graph(R"({"from": "A", "to": "B", "exitTime": 1.5})"), "transitions[0].exitTime: is never reached"},
        {graph(R"({"from": "A", "to": "B", "exitTime": 1, "canSelf": true})"), "transitions[0].canSelf"},
        {graph(R"({"from": "A", "to": "B", "exittime": 1})"), "transitions[0].exittime: unknown key"},
        {graph(R"({"from": "A", "to": "B", "conditions": [{"parameter": "Go"}]})"),
         "transitions[0].conditions[0].is: missing"},
        {R"({"parameters": [{"name": "Go", "type": "int"}], "defaultState": "A", "states": [{"name": "A"}]})",
         "parameters[0].type: \"int\" is not a parameter type"},
        {R"({"parameters": [], "defaultState": "Q", "states": [{"name": "A"}]})", "defaultState: unknown state \"Q\""},
        {R"({"parameters": [], "defaultState": "A", "states": [{"name": "A"}, {"name": "A"}]})",
         "states[1].name: state \"A\" is declared twice"},
        {R"({"parameters": [], "defaultState": "A", "states": [{"name": "A", "speed": -1}]})", "states[0].speed"},
        {R"({"base": "nowhere", "triggers": []})", "base: no controller named \"nowhere\""},
        {R"({"base": "good", "triggers": ["Og"]})", "triggers[0]: unknown parameter \"Og\""},
        {clip(R"("events": [{"time": 1.5, "function": "F"}])"), "clips[\"A\"].events[0].time: 1.5 is out of range"},
        {clip(R"("events": [{"time": 0.5, "function": "F", "double": 2}])"),
         "clips[\"A\"].events[0].double: unknown key \"double\""},
        {clip(R"("events": [{"time": 0.5, "function": "F", "int": 1, "string": "x"}])"),
         "clips[\"A\"].events[0]: an event takes at most one argument"},
        {clip(R"("events": [{"time": 0.5, "function": "F", "int": 1.5}])"),
         "clips[\"A\"].events[0].int: expected a whole number"},
        {clip(R"("windows": [{"child": "Box", "start": 0.5, "end": 1.2}])"), "clips[\"A\"].windows[0].end: 1.2"},
        {clip(R"("windows": [{"child": "Box", "start": 0.5, "end": 0.4}])"),
         "clips[\"A\"].windows[0].end: must be after start"},
        {clip(R"("windows": [{"child": "Box//Arm", "start": 0, "end": 1}])"), "clips[\"A\"].windows[0].child"},
        {clip(R"("bones": [{"bone": "Arm", "keys": [{"time": 0.5, "rotation": [0, 0, 0]},
                                                     {"time": 0.2, "rotation": [0, 0, 0]}]}])"),
         "clips[\"A\"].bones[0].keys[1].time: keys out of time order"},
        {clip(R"("root": [{"time": 0, "position": [0, 0]}])"), "clips[\"A\"].root[0].position: expected [x, y, z]"},
        {R"({"clips": {"A": {"length": 0}}})", "clips[\"A\"].length: 0 is out of range"},
        {R"({"clips": {"A": {"events": []}}})", "clips[\"A\"].length: missing"},
        {R"({"parameters": [], )", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        AnimatorControllerLibrary lib;
        // Gives the row with "base": "good" a controller to derive from, so that its fault is the
        // unknown trigger and not a missing base.
        ASSERT_TRUE(lib.LoadText("good", graph(R"({"from": "A", "to": "B", "exitTime": 1})"), "good.json"));
        EXPECT_FALSE(lib.LoadText("broken", c.json, "broken.json"));
        ASSERT_FALSE(lib.errors().empty());
        // The document's file name must stand directly before the path.
        EXPECT_NE(lib.errors().front().find("broken.json: " + c.fault), std::string::npos) << lib.errors().front();
        EXPECT_EQ(lib.FindController("broken"), nullptr) << "a faulty document is not kept";
        // The rows hold both graphs and clip sets, so the name is looked up as either kind.
        EXPECT_EQ(lib.FindClips("broken"), nullptr);
    }

    // One pass lists every fault of a file.
    AnimatorControllerLibrary lib;
    // Three separate faults: an unknown target state, a transition with neither conditions nor
    // exit time, and an unknown parameter. Stopping at the first would give one error.
    EXPECT_FALSE(lib.LoadText("many", graph(R"({"from": "A", "to": "C", "exitTime": 1}, {"from": "A", "to": "B"},
                                             {"from": "A", "to": "B", "conditions": [{"parameter": "X", "is": true}]})"),
                              "many.json"));
    EXPECT_EQ(lib.errors().size(), 3u);
}

TEST(AnimatorLibrary, LoadsAFolderResolvesBasesAndChecksClipCoverage) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(KESTRUNE_BINARY_DIR) / "test_data" / "animator_folder";
    // Clears what an interrupted run may have left, since a stray document would change the name
    // lists checked below.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The stream is a temporary, so the file is closed at the end of the statement and complete
    // before the folder is read.
    auto write = [&](const char* name, const std::string& text) { std::ofstream(dir / name) << text; };
    write("a_opponent.json", kOpponent);  // read before its base: derived ones wait for their base
    write("graph.json", kGraph);
    write("default.json", kClips);
    // Must be skipped: its text is not JSON and would make LoadFolder fail if it were parsed.
    write("notes.txt", "not animation data");

    AnimatorControllerLibrary lib;
    EXPECT_TRUE(lib.LoadFolder(dir.string())) << (lib.errors().empty() ? "" : lib.errors().front());
    // The names come from the file names without their extension, so the opponent is "a_opponent"
    // here.
    EXPECT_EQ(lib.ControllerNames(), (Strings{"a_opponent", "graph"}));
    EXPECT_EQ(lib.ClipSetNames(), (Strings{"default"}));
    auto opponent = lib.FindController("a_opponent");
    auto base = lib.FindController("graph");
    ASSERT_TRUE(opponent && base);
    // One index serves both controllers, because the derived one keeps the parameters in the order
    // of its base.
    int attack1 = base->FindParameter(StringToHash("Attack1"));
    EXPECT_EQ(opponent->parameters[size_t(attack1)].kind, ParameterKind::Trigger);
    // Deriving must work on its own parameters; if it changed the shared base, the local fighter's
    // bool would turn into a trigger as well.
    EXPECT_EQ(base->parameters[size_t(attack1)].kind, ParameterKind::Bool);
    EXPECT_TRUE(FindMissingClips(*base, {lib.FindClips("default")}).empty());

    AnimatorControllerLibrary partial;
    ASSERT_TRUE(partial.LoadText("graph", kGraph, "graph.json"));
    ASSERT_TRUE(partial.LoadText("hitstop", kOverrides[0][1], "hitstop.json"));
    Strings missing = FindMissingClips(*partial.FindController("graph"), {partial.FindClips("hitstop")});
    // The graph has seven states and "hitstop" has a clip for Attack1 alone, which leaves six.
    ASSERT_EQ(missing.size(), 6u);
    // The states name no clip of their own, so each one needs a clip with the name of the state.
    EXPECT_NE(missing[0].find("graph.json: states[0].clip: clip \"Idle\""), std::string::npos) << missing[0];

    EXPECT_FALSE(lib.LoadFolder((dir / "absent").string()));
    // Errors pile up over the calls on one library, so the newest is at the back.
    EXPECT_NE(lib.errors().back().find("cannot list the folder"), std::string::npos);
    // The library still holds "graph" from the folder, and loading it again is refused instead of
    // replacing it.
    EXPECT_FALSE(lib.LoadFiles({(dir / "graph.json").string()})) << "a second controller of the same name";
    EXPECT_NE(lib.errors().back().find("already loaded"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kestrune::test
