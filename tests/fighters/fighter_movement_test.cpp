// Movement and physics of the fighters: sides at equal x, the run's distance and hit-stop rules, the
// release, the crossing-over and the late facing flip, the drift pin, the collision layers restored on
// entering Idle, the impulse events along each side's facing, the velocity stop and the lunge that
// separates from the opponent.
#include "platform/internal/event_system.h"
#include "platform/physics.h"
#include "support/fight_world.h"

namespace kestrune::test {
namespace {

void HoldRight(FightWorld& f, bool down) {
    GameObject* o = f.world->Find("Right");
    ASSERT_NE(o, nullptr);
    if (down) f.world->events().PointerDown(*o, 0);
    else f.world->events().PointerUp(*o, 0);
}

void HoldLeft(FightWorld& f) {
    GameObject* o = f.world->Find("Left");
    ASSERT_NE(o, nullptr);
    f.world->events().PointerDown(*o, 0);
}

TEST(FighterSides, EqualRootsMeanMinusOneForBoth) {
    FightWorld f{FightKind::Local};
    f.PlaceEnemy(-3, 6);  // same x as the local fighter, out of its way
    f.Frames(2);
    EXPECT_EQ(f.player().direction, -1);
    EXPECT_EQ(f.enemy().direction, -1);
}

TEST(FighterRun, NoRunVelocityCloserThanTwoWhileWalkBackHasNoLimit) {
    struct Case {
        float enemyX;  // the local fighter stands at -3
        bool toward;
        float velocityX;
    };
    for (const Case& c : {Case{3, true, 20}, Case{-1.5f, true, 0}, Case{-1.5f, false, -5}}) {
        SCOPED_TRACE(std::to_string(c.enemyX) + (c.toward ? " run" : " walk back"));
        FightWorld f{FightKind::Local};
        f.PlaceEnemy(c.enemyX);
        f.Frames(1);
        if (c.toward) HoldRight(f, true);
        else HoldLeft(f);
        f.Frames(3);
        EXPECT_EQ(f.State(), c.toward ? "Run" : "Walk Back");
        EXPECT_FLOAT_EQ(f.Body().velocity().x, c.velocityX);
    }
}

TEST(FighterRun, HitStopHoldsTheRunVelocityAndTheReleaseStopsIt) {
    FightWorld f{FightKind::Local};
    HoldRight(f, true);
    f.Frames(3);
    ASSERT_TRUE(f.player().isStartRun);
    f.PlayerAnimator().speed = 0;
    f.Body().SetVelocity(Vector3::Zero());
    f.Frames(2);
    EXPECT_FLOAT_EQ(f.Body().velocity().x, 0);
    f.PlayerAnimator().speed = 1;
    f.Frames(1);
    EXPECT_FLOAT_EQ(f.Body().velocity().x, 20);

    HoldRight(f, false);
    f.Frames(1);
    EXPECT_FALSE(f.Param("Run"));
    EXPECT_FALSE(f.player().isStartRun);
    EXPECT_FLOAT_EQ(f.Body().velocity().x, 0);
}

TEST(FighterFacing, CrossingOverReleasesTheRunAndFlipsOnlyInAFreeState) {
    FightWorld f{FightKind::Local};
    HoldRight(f, true);
    f.Frames(3);
    ASSERT_EQ(f.State(), "Run");
    f.PlacePlayer(4.5f);  // past the opponent at 3
    f.Frames(2);
    EXPECT_TRUE(f.player().isSwapDirectionNormal);
    EXPECT_FALSE(f.player().isPressD);
    EXPECT_FALSE(f.Param("Run"));
    EXPECT_GT(f.player().transform().localScale.z, 0) << "no flip while the run is current";
    for (int i = 0; i < 40 && f.State() == "Run"; ++i) f.Frames(1);
    f.Frames(1);
    EXPECT_LT(f.player().transform().localScale.z, 0);
    EXPECT_FALSE(f.player().isSwapDirectionNormal);
}

TEST(FighterFacing, PendingFlipWaitsForTheClipsEvents) {
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "SetSwapDirection" : "SetIsAllowStartRun(0)");
        FightWorld f{FightKind::Local};
        f.PlayerAnimator().Play("Attack3");
        f.PlaceEnemy(-6);
        f.Frames(3);
        ASSERT_TRUE(f.player().isSwapDirectionNormal);
        EXPECT_GT(f.player().transform().localScale.z, 0);
        if (way == 0) {
            f.player().SetSwapDirection();
        } else {
            f.player().SetIsAllowStartRun(0);
            EXPECT_TRUE(f.player().isAllowStartRun);
            EXPECT_TRUE(f.player().onceTimeStartRun);
        }
        EXPECT_LT(f.player().transform().localScale.z, 0);
        EXPECT_FALSE(f.player().isSwapDirectionNormal);
        EXPECT_EQ(f.player().FacingSign(), -1);
    }
}

TEST(FighterPin, StandingFighterCannotBeShovedUntilReleased) {
    FightWorld f{FightKind::Local};
    f.Frames(3);
    ASSERT_FALSE(f.player().isMove);
    float pinned = f.player().transform().position().x;
    f.Body().AddForce({-5000, 0, 0});
    f.Frames(3);
    EXPECT_FLOAT_EQ(f.player().transform().position().x, pinned);
    f.Body().SetVelocity(Vector3::Zero());

    // The opponent evading within 1.2 frees it.
    f.PlaceEnemy(-1.9f);
    f.EnemyAnimator().Play("Evade");
    f.Frames(1);
    EXPECT_TRUE(f.player().isMove);
    f.Body().AddForce({-5000, 0, 0});
    f.Frames(3);
    EXPECT_LT(f.player().transform().position().x, pinned);
}

TEST(FighterLayers, PassThroughEndsOnEnteringIdleUnlessTheOpponentEvades) {
    for (bool opponentEvades : {false, true}) {
        SCOPED_TRACE(opponentEvades ? "opponent evading" : "opponent standing");
        FightWorld f{FightKind::Local};
        Physics& physics = f.world->physics();
        f.PlayerAnimator().Play("Evade");
        f.Frames(1);
        f.player().SetLayerCollisionPlayerEnemy(0);
        EXPECT_TRUE(physics.GetIgnoreLayerCollision(10, 12));
        EXPECT_TRUE(physics.GetIgnoreLayerCollision(10, 11));
        EXPECT_FALSE(physics.GetIgnoreLayerCollision(9, 12));
        EXPECT_EQ(f.player().beforeDirection, 1);
        if (opponentEvades) f.EnemyAnimator().Play("Evade");
        f.PlayerAnimator().Play("Idle");
        f.Frames(1);
        EXPECT_EQ(physics.GetIgnoreLayerCollision(10, 12), opponentEvades);
        EXPECT_EQ(physics.GetIgnoreLayerCollision(10, 11), opponentEvades);
    }
}

TEST(FighterLayers, OpponentSwitchesItsOwnPairs) {
    FightWorld f{FightKind::Local};
    Physics& physics = f.world->physics();
    f.Frames(2);
    f.enemy().SetLayerCollisionPlayerEnemy(0);
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(10, 12));
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(9, 12));
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(10, 11));
    EXPECT_EQ(f.enemy().beforeDirection, -1) << "the opponent faces -x toward the local fighter";
    f.enemy().SetLayerCollisionPlayerEnemy(1);
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(9, 12));
}

TEST(FighterImpulses, ForcesFollowEachSidesFacing) {
    struct Case {
        bool local;
        const char* event;
        float argument;
        Vector3 velocity;  // one 0.02 s step of a 1 kg body
    };
    const Case cases[] = {
        {true, "AddForceAttackX", 1000, {20, 0, 0}},  {false, "AddForceAttackX", 1000, {-20, 0, 0}},
        {true, "AddForceAttackXNguoc", 0, {-12, 0, 0}}, {false, "AddForceAttackXNguoc", 0, {12, 0, 0}},
        {true, "AddForceAttackY", 500, {0, 10, 0}},   {true, "AddForceEvade", 1000, {20, 0, 0}},
        {false, "AddForceEvade", 1000, {-20, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.local ? "local " : "opponent ") + c.event);
        FightWorld f{FightKind::Local};
        f.Frames(2);
        Fighter& fighter = c.local ? static_cast<Fighter&>(f.player()) : static_cast<Fighter&>(f.enemy());
        fighter.extraForce = 3;
        fighter.beforeDirection = fighter.FacingSign();
        Value arg = std::string(c.event) == "AddForceAttackXNguoc" ? Value{} : Value::Float(c.argument);
        ASSERT_GT(f.world->CallOperation(fighter.gameObject(), c.event, arg), 0);
        f.Frames(2);  // at least one fixed step
        Vector3 v = fighter.rigidbody->velocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-3f);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-3f);
        ASSERT_GT(f.world->CallOperation(fighter.gameObject(), "Stop", Value{}), 0);
        EXPECT_EQ(fighter.rigidbody->velocity().x, 0);
    }
}

TEST(FighterVelocityStop, LungeStopsDeadWhenItsAttackBoxGoes) {
    FightWorld f{FightKind::Local};
    f.PlayerAnimator().Play("Attack1");
    f.player().boxAttack->SetActive(true);
    f.Body().SetVelocity({4, 0, 0});
    f.Frames(2);
    EXPECT_TRUE(f.player().isHandleStopVelocity);
    EXPECT_FLOAT_EQ(f.Body().velocity().x, 4);
    f.player().boxAttack->SetActive(false);
    f.Frames(1);
    EXPECT_FLOAT_EQ(f.Body().velocity().x, 0);
    EXPECT_FALSE(f.player().isHandleStopVelocity);
}

TEST(FighterVelocityStop, AttackBoxThatTouchesAndSeparatesIsSwitchedOff) {
    FightWorld f{FightKind::Local};
    f.player().boxAttack->transform().localPosition = {1, 0, 0};
    f.PlaceEnemy(-1);  // the attack box at -2 reaches its body (-1.5 .. -0.5) once the lunge moves
    f.Frames(1);
    f.PlayerAnimator().Play("Attack1");
    f.player().boxAttack->SetActive(true);
    f.Body().SetVelocity({3, 0, 0});
    f.Frames(8);  // the box has met the opponent's body, which holds the lunge
    ASSERT_TRUE(f.player().boxAttack->activeSelf());
    ASSERT_LT(f.Body().velocity().x, 3);
    f.PlaceEnemy(4);  // the opponent is gone from the box
    f.Frames(3);
    EXPECT_FALSE(f.player().boxAttack->activeSelf());
    EXPECT_FLOAT_EQ(f.Body().velocity().x, 0);
}

}  // namespace
}  // namespace kestrune::test
