// NetworkSmoothing's numbers on a copy: the step size, Lerp and MoveTowards, the snap beyond 6
// units (never for local positions), RotateTowards in degrees, ping 0 and the record layout.
#include <gtest/gtest.h>

#include <cmath>

#include "online/network_smoothing.h"
#include "platform/game_object.h"
#include "platform/network_view.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune::test {
namespace {

// Checks how a remote fighter's transform follows the values received for it. Copy builds a view
// that is not ours and steps the world once, so the component has already switched itself off; the
// tests then set its fields and call FixedUpdate by hand, one call per smoothing step. The last
// test sends an owner's record through a byte stream into a Copy.
struct Copy {
    World world;
    NetworkSmoothing* s = nullptr;
    Copy() {
        world.types.Register(NetworkSmoothing::StaticType());
        GameObject& o = world.CreateObject("Fighter");
        auto& view = o.AddComponent<NetworkView>();
        view.viewID = 2001;
        view.isMine = false;
        s = &o.AddComponent<NetworkSmoothing>();
        world.Step(1.0f / 60.0f);  // first enable: not in a room, so it switches itself off
    }
    Transform& t() { return s->transform(); }
};

TEST(Smoothing, StepSizeFromIntervalAndPing) {
    // Both cases have the same product of interval and ping (0.04 * 100 = 0.02 * 200 = 4) and so
    // expect the same step.
    EXPECT_FLOAT_EQ(NetworkSmoothing::StepSize(0.04f, 0.02f, 100), 0.1f);
    EXPECT_FLOAT_EQ(NetworkSmoothing::StepSize(0.02f, 0.02f, 200), 0.1f);
    EXPECT_TRUE(std::isinf(NetworkSmoothing::StepSize(0.04f, 0.02f, 0)));
}

TEST(Smoothing, OfflineItSwitchesItselfOffWithTheSnapDistanceSet) {
    Copy c;
    EXPECT_FALSE(c.s->enabled());
    EXPECT_FLOAT_EQ(c.s->khoangCachTeleport, 6);
}

TEST(Smoothing, LerpFarAwaySnapsOnTheFollowingStep) {
    Copy c;
    c.s->realPos = {10, 0, 0};
    c.s->speedLerpPosition = 0.1f;
    // Lerp covers a tenth of the 10 units, which leaves 9; the flag raised here is acted on by the
    // next call.
    c.s->FixedUpdate();
    EXPECT_NEAR(c.t().position().x, 1, 1e-5);
    EXPECT_TRUE(c.s->isTeleport) << "9 units away is beyond 6";
    c.s->FixedUpdate();
    EXPECT_NEAR(c.t().position().x, 10, 1e-5);
    EXPECT_FALSE(c.s->isTeleport);

    Copy local;
    local.s->isLocalPosition = true;
    local.s->realPos = {10, 0, 0};
    local.s->speedLerpPosition = 0.1f;
    for (int i = 0; i < 3; ++i) local.s->FixedUpdate();
    EXPECT_FALSE(local.s->isTeleport);
    // The distance left is 9, 8.1, then 7.29: beyond 6 after each step, yet no snap, so x ends at
    // 2.71.
    EXPECT_NEAR(local.t().localPosition.x, 10 - 10 * std::pow(0.9, 3), 1e-4);
}

TEST(Smoothing, MoveTowardsAndRotateTowardsUseTheStepInUnitsAndDegrees) {
    Copy c;
    c.s->typeSyncPosition = NetworkSmoothing::TypeSyncPosition::MoveTowards;
    c.s->realPos = {0.25f, 0, 0};
    c.s->speedLerpPosition = 0.1f;
    c.s->FixedUpdate();
    c.s->FixedUpdate();
    EXPECT_NEAR(c.t().position().x, 0.2f, 1e-5);
    c.s->FixedUpdate();
    // A full third step would reach 0.3; MoveTowards stops on the target instead.
    EXPECT_FLOAT_EQ(c.t().position().x, 0.25f);

    Copy r;
    r.s->typeSyncRotation = NetworkSmoothing::TypeSyncRotation::RotateTowards;
    r.s->isSyncPosition = false;
    r.s->realRot = Quaternion::Euler(0, 90, 0);
    r.s->speedLerpRotation = 0.1f;
    // 899 steps of 0.1 degrees make 89.9, still 0.1 short of the 90 that the next step completes.
    for (int i = 0; i < 899; ++i) r.s->FixedUpdate();
    EXPECT_GT(Angle(r.t().rotation(), r.s->realRot), 0.05f);
    r.s->FixedUpdate();
    EXPECT_LT(Angle(r.t().rotation(), r.s->realRot), 0.01f);
}

TEST(Smoothing, PingZeroTakesTheReceivedValuesAtOnce) {
    Copy c;
    c.s->FixedUpdate();  // an interval before the first update
    c.s->realPos = {2, 1, 0};
    c.s->realRot = Quaternion::Euler(0, 180, 0);
    c.s->isUpdateNewTransform = true;
    c.s->FixedUpdate();  // takes the arrival: the interval is measured
    c.s->FixedUpdate();  // refreshes the step: unbounded with no round-trip time
    EXPECT_EQ(c.t().position(), (Vector3{2, 1, 0}));
    EXPECT_LT(Angle(c.t().rotation(), c.s->realRot), 0.01f);
}

TEST(Smoothing, RecordIsPositionRotationAndTheFlagWithoutScale) {
    World world;
    GameObject& o = world.CreateObject("Owner");
    auto& view = o.AddComponent<NetworkView>();
    view.viewID = 1001;
    view.isMine = true;
    auto& owner = o.AddComponent<NetworkSmoothing>();
    o.transform().SetPosition({1, 2, 3});
    StateStream out = StateStream::ForWriting();
    owner.OnSerializeView(out, true);

    StateStream in = StateStream::ForReading(out.bytes());
    Vector3 p;
    Quaternion q;
    bool flag = false;
    EXPECT_TRUE(in.Read(p));
    EXPECT_TRUE(in.Read(q));
    EXPECT_TRUE(in.Read(flag));
    // Nothing may follow the flag, which is what rules out a scale in the record.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(p, (Vector3{1, 2, 3}));
    EXPECT_TRUE(flag);

    Copy c;
    // The first reader is used up, so the copy gets a new one over the same bytes.
    StateStream again = StateStream::ForReading(out.bytes());
    c.s->OnSerializeView(again, false);
    EXPECT_EQ(c.s->realPos, (Vector3{1, 2, 3}));
    EXPECT_TRUE(c.s->isUpdateNewTransform);
}

}  // namespace
}  // namespace kestrune::test
