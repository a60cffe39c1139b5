// The fight camera on its own: it leaves the camera to the opening while it plays, removes the
// opening once released, follows the fighters' midpoint at a fixed height and depth inside the x
// limits, and blends back from a cinematic camera's pose in 0.25 s, handing over after 0.27 s.
#include <gtest/gtest.h>

#include "match/camera_follow.h"
#include "platform/animator.h"
#include "platform/animator_library.h"
#include "platform/world.h"

namespace kestrune::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct CameraRig {
    CameraRig() {
        WorldSettings s;
        s.echoLog = false;
        world = std::make_unique<World>(Prefs::InMemory(), s);
        GameObject& cam = world->CreateObject("MainCamera");
        cam.transform().localPosition = {0, 5, -3};
        AnimatorControllerLibrary library;
        EXPECT_TRUE(library.LoadText("opening", R"({"parameters": [], "defaultState": "Opening",
            "states": [{"name": "Opening"}], "transitions": []})",
                                     "test") &&
                    library.LoadText("openingClips", R"({"clips": {"Opening": {"length": 2,
            "root": [{"time": 0, "position": [-4, 3, -6], "rotation": [10, 30, 0]},
                     {"time": 1, "position": [0, 0.35, -10.6], "rotation": [-4, 0, 0]}]}}})",
                                     "test"));
        cam.AddComponent<Animator>().SetController(library.FindController("opening"),
                                                   library.FindClips("openingClips"));
        camera = &cam.AddComponent<CameraFollow>();
        left = &world->CreateObject("Left");
        right = &world->CreateObject("Right");
        camera->player = &left->transform();
        camera->enemy = &right->transform();
        Step(1);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) world->Step(kFrame);
    }
    Vector3 Position() const { return camera->transform().position(); }

    std::unique_ptr<World> world;
    CameraFollow* camera = nullptr;
    GameObject* left = nullptr;
    GameObject* right = nullptr;
};

TEST(CameraFollow, TheOpeningMovesTheCameraUntilReleased) {
    CameraRig rig;
    rig.left->transform().localPosition = {-3, 0, 0};
    rig.right->transform().localPosition = {3, 0, 0};
    rig.Step(60);  // halfway through the sweep
    Vector3 mid = rig.Position();
    EXPECT_NEAR(mid.x, -2, 0.1f);
    EXPECT_NEAR(mid.z, -8.3f, 0.1f);
    EXPECT_TRUE(rig.camera->animator);
    rig.Step(70);  // the sweep has ended at the follow pose
    rig.camera->isReadyCamera = false;
    rig.Step(1);
    EXPECT_FALSE(rig.camera->animator);  // removed: from now on only the follow moves the camera
    Vector3 p = rig.Position();
    EXPECT_FLOAT_EQ(p.y, 0.35f);
    EXPECT_FLOAT_EQ(p.z, -10.6f);
    // The follow keeps the orientation the opening left.
    EXPECT_NEAR(rig.camera->transform().eulerAngles().x, 356, 0.01f);
}

TEST(CameraFollow, FollowsTheMidpointWithinTheLimits) {
    struct Case {
        float left, right, x;
    };
    for (const Case& c : {Case{-3, 3, 0}, Case{1, 4, 2.5f}, Case{5, 9, 6.5f}, Case{20, 30, 6.5f}, Case{-12, -2, -6.5f},
                          Case{-6, -7, -6.5f}}) {
        CameraRig rig;
        rig.camera->isReadyCamera = false;
        rig.left->transform().localPosition = {c.left, 0.4f, 2};
        rig.right->transform().localPosition = {c.right, 1.2f, -1};
        rig.Step(120);
        Vector3 p = rig.Position();
        SCOPED_TRACE(std::to_string(c.left) + " .. " + std::to_string(c.right));
        EXPECT_NEAR(p.x, c.x, 1e-3f);
        EXPECT_FLOAT_EQ(p.y, 0.35f);
        EXPECT_FLOAT_EQ(p.z, -10.6f);
        EXPECT_EQ(rig.camera->firstPosition1, p);
        EXPECT_EQ(rig.camera->time, 0);
    }
}

TEST(CameraFollow, WithoutAnOpponentTheFollowDoesNothing) {
    CameraRig rig;
    rig.camera->isReadyCamera = false;
    rig.camera->enemy = nullptr;
    rig.Step(1);
    Vector3 before = rig.Position();
    rig.left->transform().localPosition = {5, 0, 0};
    rig.Step(30);
    EXPECT_EQ(rig.Position(), before);
}

TEST(CameraFollow, BlendsBackFromTheCinematicPose) {
    CameraRig rig;
    rig.camera->isReadyCamera = false;
    rig.left->transform().localPosition = {-1, 0, 0};
    rig.right->transform().localPosition = {1, 0, 0};
    rig.Step(60);
    Vector3 follow = rig.camera->firstPosition1;
    Quaternion followRotation = rig.camera->firstRotation1;
    // What the end of a cinematic camera writes.
    rig.camera->firstPosition2 = {4, 2, -5};
    rig.camera->firstRotation2 = Quaternion::Euler(20, -40, 0);
    rig.camera->isNormal = false;
    rig.Step(1);
    Vector3 first = rig.Position();
    EXPECT_NEAR(first.x, 4 + (follow.x - 4) * 0.0667f, 1e-3f);  // a quarter second at 4 per second
    rig.Step(14);                                               // 0.25 s: the follow pose is reached
    EXPECT_NEAR(Distance(rig.Position(), follow), 0, 1e-3f);
    EXPECT_NEAR(Angle(rig.camera->transform().rotation(), followRotation), 0, 0.05f);
    rig.Step(1);  // 0.267 s
    EXPECT_FALSE(rig.camera->isNormal);
    rig.Step(1);  // 0.283 s: past 0.27, the follow takes over in the same frame
    EXPECT_TRUE(rig.camera->isNormal);
    EXPECT_EQ(rig.camera->time, 0);
}

}  // namespace
}  // namespace kestrune::test
