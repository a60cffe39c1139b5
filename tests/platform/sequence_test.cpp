// Timed sequences: first step at once, frame and scaled-time waits, nesting, and ending with
// their owner.
#include <gtest/gtest.h>

#include "world_fixture.h"

namespace kestrune::test {
namespace {

// Checks on which world step each part of a coroutine runs, judged by the strings its body pushes
// to a log on the component that owns it. StartCoroutine runs the body up to its first co_await,
// and World::Step resumes it from there, so the tests compare the log right after the start and
// again after a counted number of steps. The owner's state matters as well as time: deactivating
// or destroying its object ends the sequence for good.
class Runner : public Behaviour {
    KESTRUNE_COMPONENT(Runner)
public:
    std::vector<std::string> log;

    Sequence Frames(int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back("frame" + std::to_string(i));
            co_await NextFrame{};
        }
        log.push_back("frames done");
    }
    Sequence Wait(float s) {
        log.push_back("wait");
        co_await WaitSeconds{s};
        log.push_back("waited");
    }
    Sequence Outer() {
        log.push_back("outer");
        co_await Frames(2);
        log.push_back("outer done");
    }
    Sequence DeactivateSelf() {
        log.push_back("before");
        // The body is not cut off at this call. It runs on to the next co_await, suspends there
        // and is not resumed, so the last push must not show up in the log.
        gameObject().SetActive(false);
        co_await NextFrame{};
        log.push_back("never");
    }
};

const TypeInfo& Runner::StaticType() {
    static const TypeInfo t = DefineType<Runner, Behaviour>("Runner", {});
    return t;
}

TEST(Sequence, RunsToFirstSuspensionAtOnceThenOncePerFrame) {
    World w;
    auto& r = w.CreateObject("r").AddComponent<Runner>();
    r.StartCoroutine(r.Frames(2));
    EXPECT_EQ(r.log, (std::vector<std::string>{"frame0"}));
    w.Step(kFrame);
    EXPECT_EQ(r.log.back(), "frame1");
    w.Step(kFrame);
    EXPECT_EQ(r.log.back(), "frames done");
}

TEST(Sequence, WaitSecondsUsesScaledTimeAndHoldsAtZero) {
    World w;
    auto& r = w.CreateObject("r").AddComponent<Runner>();
    r.StartCoroutine(r.Wait(1.0f));
    StepFrames(w, 59);
    EXPECT_EQ(r.log.back(), "wait");
    w.time.timeScale = 0;
    StepFrames(w, 100);
    EXPECT_EQ(r.log.back(), "wait") << "a paused game holds its waits";
    w.time.timeScale = 1;
    // The 59 running steps before the pause and this one make the 60 that complete the 1 second
    // wait; the 100 steps at time scale 0 count for nothing.
    w.Step(kFrame);
    EXPECT_EQ(r.log.back(), "waited");
}

TEST(Sequence, NestedSequenceRunsInsideItsParent) {
    World w;
    auto& r = w.CreateObject("r").AddComponent<Runner>();
    r.StartCoroutine(r.Outer());
    EXPECT_EQ(r.log, (std::vector<std::string>{"outer", "frame0"}));
    // The first step logs frame1. The second ends the inner sequence and carries on with Outer in
    // the same step, so nesting costs no extra frame.
    StepFrames(w, 2);
    EXPECT_EQ(r.log, (std::vector<std::string>{"outer", "frame0", "frame1", "frames done", "outer done"}));
}

TEST(Sequence, StopsWhenTheOwnerIsDeactivatedOrDestroyed) {
    World w;
    auto& r = w.CreateObject("r").AddComponent<Runner>();
    r.StartCoroutine(r.Frames(10));
    w.Step(kFrame);
    r.gameObject().SetActive(false);
    r.gameObject().SetActive(true);
    // The log holds frame0 and frame1 by now, so n is 2.
    size_t n = r.log.size();
    StepFrames(w, 3);
    EXPECT_EQ(r.log.size(), n) << "reactivation does not resume a stopped sequence";

    auto& s = w.CreateObject("s").AddComponent<Runner>();
    s.StartCoroutine(s.DeactivateSelf());
    StepFrames(w, 3);
    EXPECT_EQ(s.log, (std::vector<std::string>{"before"}));

    auto& d = w.CreateObject("d").AddComponent<Runner>();
    d.StartCoroutine(d.Frames(10));
    w.Destroy(&d.gameObject());
    StepFrames(w, 3);  // a resumed frame of a destroyed owner would be a use after free
    EXPECT_EQ(w.objectCount(), 2u);
}

}  // namespace
}  // namespace kestrune::test
