// Movement and physics of the fighters: sides at equal x, the run's distance and hit-stop rules, the
// release, the crossing-over and the late facing flip, the drift pin, the collision layers restored on
// entering Idle, the impulse events along each side's facing, the velocity stop and the lunge that
// separates from the opponent.
#include <cmath>

#include "platform/collider.h"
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

// The layer matrix belongs to the World and outlives a round: a round that ends with the bodies
// passing through each other (a knock-out in the middle of an evade, whose clip never reaches its
// restoring event) must not hand that to the next round, whose fighters start in Idle and would
// not collide, nor touch each other with their damage boxes, before their first return to Idle.
TEST(FighterLayers, ANewRoundStartsWithTheBodiesColliding) {
    FightWorld f{FightKind::Local};
    Physics& physics = f.world->physics();
    f.player().SetLayerCollisionPlayerEnemy(0);
    f.enemy().SetLayerCollisionPlayerEnemy(0);
    ASSERT_TRUE(physics.GetIgnoreLayerCollision(10, 12));
    f.world->LoadSceneNow("Gameplay");
    f.Frames(1);
    ASSERT_EQ(f.State(), "Idle");
    for (auto [a, b] : {std::pair{10, 12}, std::pair{10, 11}, std::pair{9, 12}})
        EXPECT_FALSE(physics.GetIgnoreLayerCollision(a, b)) << a << "-" << b;
}

// Collisions back on with the bodies inside each other (the computer's evade ending over a fallen
// fighter): they come apart along x, half each, and one against a wall stays on its side of it
// while the other goes the rest of the way. Walls' inner faces at x -5 and 5, bodies 1 wide.
TEST(FighterLayers, OverlappingBodiesSeparateAlongXNeverThroughAWall) {
    struct Case {
        const char* what;
        float playerX, enemyX;
        float playerAfter, enemyAfter;
    };
    const Case cases[] = {
        {"on one spot at the left wall", -4.5f, -4.5f, -4.5f, -3.5f},
        {"on one spot at the right wall", 4.5f, 4.5f, 3.5f, 4.5f},
        {"half inside each other mid-arena", -0.3f, 0.3f, -0.5f, 0.5f},
        {"the opponent nearer the wall", -4.2f, -4.4f, -3.5f, -4.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FightWorld f{FightKind::Local};
        for (float x : {-5.5f, 5.5f}) {
            GameObject& wall = f.world->CreateObject(x < 0 ? "WallLeft" : "WallRight");
            wall.transform().SetPosition({x, 0, 0});
            wall.AddComponent<BoxCollider>().size = {1, 30, 1};
        }
        f.Frames(2);  // the walls are in the physics
        f.enemy().SetLayerCollisionPlayerEnemy(0);
        f.PlayerAnimator().Play("Hit Knockdown");
        f.EnemyAnimator().Play("Evade");
        f.PlacePlayer(c.playerX);
        f.PlaceEnemy(c.enemyX);
        f.enemy().SetLayerCollisionPlayerEnemy(1);  // the evade's clip ends its pass-through
        EXPECT_NEAR(f.player().transform().position().x, c.playerAfter, 1e-4f);
        EXPECT_NEAR(f.enemy().transform().position().x, c.enemyAfter, 1e-4f);
        f.Frames(40);
        float p = f.player().transform().position().x, e = f.enemy().transform().position().x;
        EXPECT_GE(std::fabs(p - e), 1 - 0.02f) << "apart";
        for (float x : {p, e}) {
            EXPECT_GE(x, -4.5f - 0.02f) << "not into the left wall";
            EXPECT_LE(x, 4.5f + 0.02f) << "not into the right wall";
        }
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
        {true, "AddForceAttackX", 1000, {20, 0, 0}},    {false, "AddForceAttackX", 1000, {-20, 0, 0}},
        {true, "AddForceAttackXNguoc", 0, {-12, 0, 0}}, {false, "AddForceAttackXNguoc", 0, {12, 0, 0}},
        {true, "AddForceAttackY", 500, {0, 10, 0}},     {true, "AddForceEvade", 1000, {20, 0, 0}},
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
