// The scenario runner: paths through references, writes, keys, and how a failing expect or a bad
// line is reported. The same runner runs the files under tests/scenarios.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/internal/scenario_runner.h"
#include "world_fixture.h"

namespace kestrune::test {
namespace {

// Runs short scenario texts against a small world and checks the runner's pass and fail counts and
// the text it writes. Holder supplies fields of several kinds, a reference and an operation, which
// scripts reach through the names given in its type description. The fixture registers the types
// and a Gameplay scene, and a script has to load that scene before its paths can find any object.
// Tests that expect failures build a fresh fixture for each bad line, so counts and output never
// carry over.
class Holder : public Behaviour {
    KESTRUNE_COMPONENT(Holder)
public:
    int count = 0;
    float speed = 1.5f;
    Vector3 offset{1, 2, 3};
    std::vector<int> list{1, 2, 3};
    Ref<Recorder> other;
    // Copied from the input in Update, so a script sees a key change here only after a frame has
    // run.
    bool keyHeld = false;
    void Add(int n) { count += n; }
    void Update() override { keyHeld = world().input.GetKey(KeyCode::D); }
};

const TypeInfo& Holder::StaticType() {
    // Built on the first call and kept for the whole run, so every caller gets the same TypeInfo.
    // The strings are the names that scenario paths and calls use.
    static const TypeInfo t = DefineType<Holder, Behaviour>(
        "Holder",
        {Field("count", &Holder::count), Field("speed", &Holder::speed), Field("offset", &Holder::offset),
         Field("list", &Holder::list), Field("other", &Holder::other), Field("keyHeld", &Holder::keyHeld)},
        {Operation("Add", &Holder::Add)});
    return t;
}

struct Fixture {
    World world;
    std::ostringstream out;
    // Declared after world and out because members are built in this order and the runner is given
    // both.
    ScenarioRunner runner{world, out};
    Fixture() {
        world.log.SetEcho(false);
        world.types.Register(Holder::StaticType());
        world.types.Register(Recorder::StaticType());
        // The lambda runs when a script loads the scene, not here. It links the Holder on hub to
        // the Recorder on target, which gives Holder.other.label something to follow.
        world.scenes.Register({"Gameplay", -1, [](World& w) {
                                   auto& h = w.CreateObject("hub").AddComponent<Holder>();
                                   auto& r = w.CreateObject("target").AddComponent<Recorder>();
                                   r.label = "target";
                                   h.other = &r;
                               }});
    }
};

// The count shows each kind of write: Add 4 makes it 4, set replaces that with 10, and Add 1
// through the hub/ path makes it 11. The frames line has to follow key down, since keyHeld changes
// only in Update.
TEST(ScenarioRunner, PathsWritesCallsAndKeys) {
    Fixture f;
    bool ok = f.runner.RunText(R"(
scene Gameplay
expect scene == "Gameplay"
expect Holder.count == 0
expect Holder.other.label == "target"
expect hub/Holder.list == [1, 2, 3]
expect Holder.list[1] == 2
expect Holder.speed ~= 1.50001
expect target/GameObject.activeSelf == true
call Holder Add 4
set Holder.count 10        # a comment after a command
call hub/Holder Add 1
expect Holder.count == 11
set target/GameObject.activeSelf false
expect target/GameObject.activeSelf == false
key down D
frames 1
expect Holder.keyHeld == true
key tap D
)",
                               "inline");
    EXPECT_TRUE(ok) << f.out.str();
    EXPECT_EQ(f.runner.failed(), 0) << f.out.str();
    // Only the ten expect lines count as passes; scene, call, set, key and frames lines do not.
    EXPECT_EQ(f.runner.passed(), 10);
}

// A vector's components are steps of their own for expect, set and dump, through references and
// through NAME/Class targets alike; a set changes that one axis only.
TEST(ScenarioRunner, PathsStepIntoVectorComponents) {
    Fixture f;
    bool ok = f.runner.RunText(R"(
scene Gameplay
expect Holder.offset.y == 2
expect hub/Holder.offset.z ~= 3
set hub/Holder.offset.x 7.5
set Holder.offset.z -1
expect Holder.offset == [7.5, 2, -1]
dump Holder.offset.x
expect hub/Transform.position.y == 0
set hub/Transform.position.y 4
expect hub/Transform.position == [0, 4, 0]
)",
                               "inline");
    EXPECT_TRUE(ok) << f.out.str();
    // Five expect lines; set and dump add nothing to the count.
    EXPECT_EQ(f.runner.passed(), 5) << f.out.str();
    // dump writes the path and its current value to the output, here the 7.5 set earlier in the
    // script.
    EXPECT_NE(f.out.str().find("Holder.offset.x = 7.5"), std::string::npos) << f.out.str();

    // A string for a number, an axis that a vector lacks, and a component of a plain int.
    for (const char* bad :
         {"set Holder.offset.x \"far\"", "expect Holder.offset.w == 1", "expect Holder.count.x == 1"}) {
        Fixture g;
        g.runner.RunText(std::string("scene Gameplay\n") + bad + "\n", "t");
        EXPECT_EQ(g.runner.failed(), 1) << bad << " -> " << g.out.str();
    }
}

// The second line fails and the third still passes (0 < 1), so a failed expect does not stop the
// run. The report gives the name passed to RunText, the line counted from 1, and the value found.
TEST(ScenarioRunner, ReportsFailuresWithFileLineAndWhatItFound) {
    Fixture f;
    bool ok = f.runner.RunText("scene Gameplay\nexpect Holder.count == 3\nexpect Holder.count < 1\n", "case.kscn");
    EXPECT_FALSE(ok);
    EXPECT_EQ(f.runner.failed(), 1);
    EXPECT_EQ(f.runner.passed(), 1);
    EXPECT_NE(f.out.str().find("case.kscn:2: expected Holder.count == 3, found 0"), std::string::npos) << f.out.str();
}

// Each case puts one bad line after a good scene line, so the single failure can only come from
// the bad one. Unknown names, wrong value types, broken syntax and missing arguments all count
// like a failed expect.
TEST(ScenarioRunner, LinesThatCannotRunCountAsFailures) {
    struct Case {
        const char* line;
        const char* message;
    };
    for (Case c :
         {Case{"expect Holder.nothing == 1", "Holder has no field \"nothing\""},
          Case{"expect Nobody.count == 1", "no component class Nobody"},
          Case{"call Holder Vanish", "Holder has no operation Vanish"}, Case{"key down Hyper", "unknown key \"Hyper\""},
          Case{"scene Atlantis", "no scene named \"Atlantis\""},
          Case{"set Holder.count \"many\"", "expected a whole number"},
          Case{"expect Holder.count == \"unterminated", "unterminated string"},
          Case{"jump 3", "unknown command \"jump\""}, Case{"frames", "usage: frames N"},
          Case{"call Holder", "usage: call TARGET OPERATION [ARG]"},
          Case{"click nobody", "no object named \"nobody\""}}) {
        Fixture f;
        f.runner.RunText(std::string("scene Gameplay\n") + c.line + "\n", "t");
        EXPECT_EQ(f.runner.failed(), 1) << c.line;
        // A substring is enough here, so the text around the message may change freely.
        EXPECT_NE(f.out.str().find(c.message), std::string::npos) << c.line << " -> " << f.out.str();
    }
}

}  // namespace
}  // namespace kestrune::test
