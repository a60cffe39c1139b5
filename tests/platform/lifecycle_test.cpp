// The frame order and object lifecycle the game's rules rely on.
#include <gtest/gtest.h>

#include "world_fixture.h"

namespace kestrune::test {
namespace {

using Journal = std::vector<std::string>;

// Pins the order in which a World calls its behaviours and the moments when changes to objects and
// scenes take effect. Recorders write "label.Callback" entries into a Journal, a test steps frames
// of kFrame seconds, and the whole journal is compared, so an extra or misplaced call fails as
// surely as a missing one. AddRecorder wires label and journal only after AddComponent has
// returned; tests that need Awake in the journal build inside a World::BuildBatch instead.
// Clearing the journal between phases limits a comparison to what came after.
Recorder& AddRecorder(World& w, const std::string& label, Journal& j, GameObject* parent = nullptr) {
    GameObject& o = w.CreateObject(label, parent);
    auto& r = o.AddComponent<Recorder>();
    r.label = label;
    r.journal = &j;
    return r;
}

// Waking goes object by object, Awake then OnEnable, while a frame goes phase by phase: both
// Starts, then both Updates, then both LateUpdates.
TEST(Lifecycle, OrderAcrossTwoObjectsInABuildBatch) {
    Journal j;  // outlives the World, whose teardown still reports
    World w;
    {
        World::BuildBatch batch(w);
        // Fields are wired before Awake, as a template builder does.
        for (const char* name : {"a", "b"}) {
            GameObject& o = w.CreateObject(name);
            auto& r = o.AddComponent<Recorder>();
            r.label = name;
            r.journal = &j;
        }
        EXPECT_TRUE(j.empty());
    }
    EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    j.clear();
    w.Step(kFrame);
    EXPECT_EQ(j, (Journal{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    j.clear();
    // The object still gets its Update and LateUpdate in this frame; OnDisable and OnDestroy
    // follow the last LateUpdate. Quit then reaches b alone.
    w.Destroy(w.Find("a"));
    EXPECT_NE(w.Find("a"), nullptr) << "destruction waits for the end of the frame";
    w.Step(kFrame);
    EXPECT_EQ(j, (Journal{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    j.clear();
    w.Quit();
    EXPECT_EQ(j, (Journal{"b.OnApplicationQuit"}));
}

TEST(Lifecycle, InactiveObjectWakesOnFirstActivation) {
    Journal j;  // outlives the World, whose teardown still reports
    World w;
    GameObject* o;
    {
        World::BuildBatch batch(w);
        o = &w.CreateObject("x");
        // Deactivated before the batch closes, so closing it does not wake x and Awake is left for
        // the first activation.
        o->SetActive(false);
        auto& r = o->AddComponent<Recorder>();
        r.label = "x";
        r.journal = &j;
    }
    StepFrames(w, 2);
    EXPECT_TRUE(j.empty());
    o->SetActive(true);
    EXPECT_EQ(j, (Journal{"x.Awake", "x.OnEnable"}));
    j.clear();
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(j, (Journal{"x.OnDisable", "x.OnEnable"})) << "Awake runs once";
}

TEST(Lifecycle, StartWaitsForADisabledBehaviour) {
    Journal j;  // outlives the World, whose teardown still reports
    World w;
    Recorder& r = AddRecorder(w, "r", j);
    r.SetEnabled(false);
    // Drops what creating and disabling wrote, so the next check sees only the three disabled
    // frames.
    j.clear();
    StepFrames(w, 3);
    EXPECT_TRUE(j.empty()) << "no Start, no Update while disabled";
    r.SetEnabled(true);
    w.Step(kFrame);
    EXPECT_EQ(j, (Journal{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST(Lifecycle, ChildOfInactiveParentGetsNoCalls) {
    Journal j;  // outlives the World, whose teardown still reports
    World w;
    Recorder& parent = AddRecorder(w, "p", j);
    Recorder& child = AddRecorder(w, "c", j, &parent.gameObject());
    w.Step(kFrame);
    parent.gameObject().SetActive(false);
    // The child's own flag stays set throughout; its inactive parent alone holds back the updates.
    int before = child.updates;
    StepFrames(w, 5);
    EXPECT_EQ(child.updates, before);
    EXPECT_FALSE(child.gameObject().activeInHierarchy());
    EXPECT_TRUE(child.gameObject().activeSelf());
}

// A fixed step is 0.02 s of scaled time: 120 frames are 2 s, times 0.35 is 0.7 s, hence 35 steps;
// 30 frames at scale 2 make 1 s, hence 50.
TEST(Lifecycle, FixedStepCountsFollowTheTimeScale) {
    struct Case {
        float timeScale;
        int frames;
        int steps;
    };
    for (Case c : {Case{1.0f, 60, 50}, Case{0.35f, 120, 35}, Case{0.0f, 60, 0}, Case{2.0f, 30, 50}}) {
        Journal j;
        World w;
        Recorder& r = AddRecorder(w, "r", j);
        w.Step(kFrame);  // Start
        // Steps taken in the first frame, still at scale 1, must not count.
        r.fixedSteps = 0;
        w.time.timeScale = c.timeScale;
        StepFrames(w, c.frames);
        EXPECT_EQ(r.fixedSteps, c.steps) << "time scale " << c.timeScale;
    }
}

TEST(Lifecycle, DeltaTimeIsClampedAndScaled) {
    World w;
    w.time.timeScale = 0.5f;
    w.Step(1.0f);
    EXPECT_FLOAT_EQ(w.time.unscaledDeltaTime, 1.0f);
    // The clamp comes first and the scale second, so the longest scaled frame shrinks with the
    // time scale; the unscaled delta keeps the full second.
    EXPECT_FLOAT_EQ(w.time.deltaTime, Time::kMaximumDeltaTime * 0.5f);
    EXPECT_EQ(w.time.frameCount, 1);
}

TEST(Lifecycle, RefReadsNullAfterDestroy) {
    Journal j;  // outlives the World, whose teardown still reports
    World w;
    Recorder& r = AddRecorder(w, "r", j);
    Ref<Recorder> ref(&r);
    Ref<GameObject> obj(&r.gameObject());
    w.Destroy(&r.gameObject());
    // Both refs stay valid until the frame ends. After the step r itself must not be used, only
    // the refs.
    EXPECT_TRUE(ref);
    w.Step(kFrame);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(obj);
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST(Lifecycle, DelayedDestroyUsesScaledTime) {
    World w;
    GameObject& o = w.CreateObject("spark");
    Ref<GameObject> ref(&o);
    w.Destroy(&o, 1.0f);
    // 59 frames are about 0.983 s, just short of the delay. The 30 frames at scale 0 add nothing,
    // so one more frame completes the second.
    StepFrames(w, 59);
    EXPECT_TRUE(ref);
    w.time.timeScale = 0;
    StepFrames(w, 30);
    EXPECT_TRUE(ref) << "a paused game keeps its effects";
    w.time.timeScale = 1;
    w.Step(kFrame);
    EXPECT_FALSE(ref);
}

TEST(Lifecycle, SceneLoadKeepsKeptObjectsOnly) {
    Journal j;  // outlives the World, whose teardown still reports
    World w;
    w.scenes.Register({"Menu", -1, [&](World& world) { AddRecorder(world, "menu", j); }});
    w.scenes.Register({"Gameplay", -1, [&](World& world) { AddRecorder(world, "fight", j); }});
    w.LoadSceneNow("Menu");
    // Made while Menu is active, so it would go with that scene if it were not marked as kept.
    Recorder& kept = AddRecorder(w, "music", j);
    w.DontDestroyOnLoad(&kept.gameObject());
    w.Step(kFrame);
    w.LoadScene("Gameplay");
    EXPECT_EQ(w.activeSceneName(), "Menu") << "a load takes effect at the end of the frame";
    w.Step(kFrame);
    EXPECT_EQ(w.activeSceneName(), "Gameplay");
    EXPECT_EQ(w.activeSceneBuildIndex(), 4);
    EXPECT_EQ(w.FindIncludingInactive("menu"), nullptr);
    EXPECT_NE(w.Find("music"), nullptr);
    EXPECT_NE(w.Find("fight"), nullptr);
    EXPECT_DOUBLE_EQ(w.time.timeSinceLevelLoad, 0.0);
    // An unknown name is logged and leaves no load waiting for the end of the frame.
    w.LoadScene("Nowhere");
    EXPECT_TRUE(w.log.Contains("Nowhere"));
    EXPECT_FALSE(w.sceneLoadPending());
}

TEST(Lifecycle, DestroyDuringUpdateIsSafe) {
    struct Killer : Recorder {
        Ref<GameObject> victim;
        void Update() override {
            // b is also a child of a, so in one frame it is destroyed both directly and through
            // its parent; the two requests must end in one removal.
            if (victim) world().Destroy(victim.Get());
            world().Destroy(&gameObject());
        }
    };
    World w;
    GameObject& a = w.CreateObject("a");
    auto& k = a.AddComponent<Killer>();
    GameObject& b = w.CreateObject("b", &a);
    k.victim = &b;
    StepFrames(w, 3);
    EXPECT_EQ(w.objectCount(), 0u);
}

TEST(Lifecycle, InstancePerWorld) {
    Journal j;
    World one, two;
    Recorder& a = AddRecorder(one, "a", j);
    Recorder& b = AddRecorder(two, "b", j);
    one.SetInstance(&a);
    two.SetInstance(&b);
    EXPECT_EQ(one.GetInstance<Recorder>(), &a);
    EXPECT_EQ(two.GetInstance<Recorder>(), &b);
    one.Destroy(&a.gameObject());
    one.Step(kFrame);
    EXPECT_EQ(one.GetInstance<Recorder>(), nullptr);
}

}  // namespace
}  // namespace kestrune::test
