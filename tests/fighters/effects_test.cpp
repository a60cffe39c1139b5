// The fighters' spawned effects, the skill's cinematic camera and the thrown weapon, on the small
// fight of support/fight_world.h (FightKind::Hits) with anchors, cameras and effect templates of
// known poses added.
#include <gtest/gtest.h>

#include <cmath>

#include "fighters/enemy.h"
#include "fighters/player.h"
#include "fighters/throw_weapon.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/post_process_volume.h"
#include "platform/rigidbody.h"
#include "support/fight_world.h"

namespace kestrune {
namespace {

// The tests fire a fighter's effect operations, mostly by name as an animation event would, then
// step a small world and check what was spawned or switched. Each case builds a new EffectsWorld,
// whose constructor registers simple templates and gives both fighters anchors and cinematic
// cameras. Spawned objects are looked up by name with Newest and watched through a Ref, which
// turns false once the object is destroyed; the raw pointer must not be used after that. Lifetimes
// are checked by stepping to just before and just after the expected end.
constexpr float kFrame = 1.0f / 60.0f;

// Compares by the quaternions' dot product. The absolute value is needed because q and -q are the
// same rotation and give a dot product of -1. For unit quaternions the product is the cosine of
// half the angle between them, so 0.9999 allows about 1.6 degrees.
bool SameRotation(Quaternion a, Quaternion b) {
    return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) > 0.9999f;
}

// A Hits fight extended with what the effect operations look up: templates by name, anchors and
// cameras. Tests change the fighters directly, so a new instance is needed for each case.
class EffectsWorld : public test::FightWorld {
public:
    EffectsWorld() : FightWorld(test::FightKind::Hits) {
        world->templates.Register({"TestEffect", [](World& w) -> GameObject& { return w.CreateObject("TestEffect"); }});
        // Both sides get a template of their own but the objects share the name TestWeapon, so
        // Newest finds either. The inner lambda copies opponent, as it runs long after this loop
        // has ended.
        for (bool opponent : {false, true})
            world->templates.Register(
                {opponent ? "TestWeaponEnemy" : "TestWeaponPlayer", [opponent](World& w) -> GameObject& {
                     GameObject& o = w.CreateObject("TestWeapon");
                     // The side is carried by the layer, which differs for the opponent's and the
                     // player's weapon.
                     o.layer = opponent ? 11 : 9;
                     auto& body = o.AddComponent<Rigidbody>();
                     // Kinematic and without gravity, so the flight comes from ThrowWeapon alone;
                     // the level throw is later checked to keep its height within 0.0001.
                     body.isKinematic = true;
                     body.useGravity = false;
                     auto& box = o.AddComponent<BoxCollider>();
                     box.size = {0.4f, 0.4f, 0.4f};
                     // A trigger reports the overlap without pushing the fighter it meets.
                     box.isTrigger = true;
                     o.AddComponent<ThrowWeapon>();
                     return o;
                 }});
        Dress(player(), "TestWeaponPlayer");
        Dress(enemy(), "TestWeaponEnemy");
    }

    // Anchors with turned, scaled poses; two inactive cinematic cameras at different places.
    void Dress(Fighter& f, const char* weapon) {
        // Hangs a new object under the fighter, so the anchor moves and turns with it, and returns
        // its transform to be stored in the fighter's field.
        auto anchor = [&](const char* name, Vector3 at) {
            GameObject& o = world->CreateObject(name, &f.gameObject());
            o.transform().localPosition = at;
            // With no rotation and a scale of one, an effect that ignored its anchor's pose would
            // still pass. Uneven values on all axes make such a mistake visible.
            o.transform().SetLocalEulerAngles({20, 35, 10});
            o.transform().localScale = {1.5f, 0.8f, 1.2f};
            return &o.transform();
        };
        f.positionSlashVFX1 = anchor("PositionSlashVFX1", {0, 1.2f, 0.6f});
        f.positionSlashVFX2 = anchor("PositionSlashVFX2", {0, 0.8f, 0.5f});
        f.positionHitVFXTrai = anchor("PositionHitVFXTrai", {0.3f, 1, 0});
        f.positionHitVFXPhai = anchor("PositionHitVFXPhai", {-0.3f, 1, 0});
        // The two throw anchors are 0.2 apart in height, far more than the 0.0001 allowed by the
        // position check, so using the wrong one fails.
        f.positionThrowWeapon1 = anchor("PositionThrowWeapon1", {0, 0.2f, 0.5f});
        f.positionThrowWeapon2 = anchor("PositionThrowWeapon2", {0, 0.4f, 0.5f});
        // Slashes and hit sparks share one template, so a test should fire just one kind before it
        // searches for TestEffect.
        f.slashVFX = {"TestEffect"};
        f.hitVFX = {"TestEffect"};
        f.throwWeaponGO = {weapon};
        // The two cameras mirror each other: left at x 1.5 turned by -140 degrees, right at x -1.5
        // turned by 140. A blend starting from the wrong one would begin at a clearly different
        // place.
        for (int k = 0; k < 2; ++k) {
            GameObject& cam = world->CreateObject(k ? "CinematicCameraRight" : "CinematicCameraLeft", &f.gameObject());
            cam.transform().localPosition = {k ? -1.5f : 1.5f, 1.4f, 2.0f};
            cam.transform().SetLocalEulerAngles({5, k ? 140.0f : -140.0f, 0});
            cam.AddComponent<Camera>();
            // They start switched off, so a camera found active in a test was switched on by the
            // operation.
            cam.SetActive(false);
            (k ? f.cinematicCameraRight : f.cinematicCameraLeft) = &cam;
        }
    }

    // The newest object named `name` (spawned copies keep their template's name).
    GameObject* Newest(const std::string& name) {
        GameObject* found = nullptr;
        std::vector<GameObject*> stack = world->RootObjects();
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            // An object already asked to be destroyed can still be in the tree, and it must not be
            // taken for a live one.
            if (o->name == name && !o->IsDestroyRequested()) found = o;
            for (GameObject* child : o->children()) stack.push_back(child);
        }
        return found;
    }
};

TEST(FighterEffects, SlashesTurnOverOnTheSideTheTemplateDoesNotFaceAndLastOneSecond) {
    struct Case {
        bool enemy;
        int direction;
        bool mirrored;
    };
    // The rows pair each side with both directions. The slash stays as it is for the player at 1
    // and the opponent at -1, and turns over in the other two.
    for (Case c : {Case{false, 1, false}, Case{false, -1, true}, Case{true, -1, false}, Case{true, 1, true}}) {
        SCOPED_TRACE(std::string(c.enemy ? "Enemy" : "Player") + " direction " + std::to_string(c.direction));
        EffectsWorld t;
        Fighter& f = c.enemy ? static_cast<Fighter&>(t.enemy()) : t.player();
        // Only direction is set, not the scale, so the outcome can depend on nothing else that
        // differs between the two rows of one side.
        f.direction = c.direction;
        t.world->CallOperation(f.gameObject(), "CreateSlashVFX2", Value{});
        GameObject* slash = t.Newest("TestEffect");
        ASSERT_TRUE(slash);
        Transform& anchor = *f.positionSlashVFX2;
        Vector3 e = anchor.rotation().EulerAngles();
        // Turning over takes 180 off x and z and leaves y: angles of 20, 35, 10 become -160, 35,
        // -170.
        Quaternion expected = c.mirrored ? Quaternion::Euler(e.x - 180, e.y, e.z - 180) : anchor.rotation();
        EXPECT_TRUE(SameRotation(slash->transform().rotation(), expected));
        EXPECT_EQ(slash->parent(), &anchor.gameObject());
        // The slash is a child of the anchor and also copies its local scale, so the two multiply:
        // an unmirrored slash is 1.5 * 1.5 = 2.25 wide in x, measured in the fighter's space.
        EXPECT_EQ(slash->transform().localScale, anchor.localScale);
        EXPECT_LT((slash->transform().position() - anchor.position()).Magnitude(), 1e-4f);
        Ref<GameObject> alive(slash);
        // Alive at 0.95 s and gone at 1.05 s puts the end of its life within 0.05 s of one second.
        t.Seconds(0.95f);
        EXPECT_TRUE(alive);
        t.Seconds(0.1f);
        EXPECT_FALSE(alive);
    }
}

TEST(FighterEffects, TheHitSparkSitsOnTheAnchorOfTheScaleZSign) {
    for (bool enemy : {false, true})
        for (float scaleZ : {1.0f, -1.0f}) {
            EffectsWorld t;
            Fighter& f = enemy ? static_cast<Fighter&>(t.enemy()) : t.player();
            // The anchor is chosen when the spark is created, so the sign has to be set before the
            // call.
            f.transform().localScale.z = scaleZ;
            f.CreateHitVFX();
            GameObject* spark = t.Newest("TestEffect");
            ASSERT_TRUE(spark);
            Transform* anchor = scaleZ > 0 ? f.positionHitVFXTrai.Get() : f.positionHitVFXPhai.Get();
            EXPECT_EQ(spark->parent(), &anchor->gameObject()) << enemy << " " << scaleZ;
            // Unlike a slash, the spark keeps a local scale of one and does not copy the anchor's
            // uneven scale.
            EXPECT_EQ(spark->transform().localScale, Vector3::One());
        }
}

// Follows one skill from the switch to the cinematic camera, through the hold on the opponent, to
// the blend back, with each side as performer in turn.
TEST(FighterEffects, TheSkillCinematicFreezesAndHoldsTheOpponentThenBlendsBackFromItsCamera) {
    for (bool enemySkill : {false, true}) {
        SCOPED_TRACE(enemySkill ? "Enemy's skill" : "Player's skill");
        EffectsWorld t;
        t.ReleaseFight();
        t.Seconds(0.5f);
        GameManager& gm = t.gm();
        Fighter& performer = enemySkill ? static_cast<Fighter&>(t.enemy()) : t.player();
        Fighter& opponent = enemySkill ? static_cast<Fighter&>(t.player()) : t.enemy();
        CameraFollow& follow = *gm.FightCamera();
        // A copy taken before the skill, to show at the end that the camera came back.
        const Vector3 followPose = gm.mainCamera->transform().position();
        // A negative scale z shows the right-hand camera.
        performer.transform().localScale.z = -1;

        t.world->CallOperation(performer.gameObject(), "SetActiveCameraMain", Value::Int(1));
        EXPECT_FALSE(gm.mainCamera->activeSelf());
        EXPECT_EQ(opponent.animator->speed, 0.0f);
        EXPECT_TRUE(performer.isPauseTimeCombo);
        EXPECT_EQ(gm.postProcessVolume->profile, gm.skillProfile);
        EXPECT_FALSE(performer.cinematicCameraLeft->activeSelf());
        EXPECT_TRUE(performer.cinematicCameraRight->activeSelf());
        for (int i = 0; i < 5; ++i) {
            // The push is repeated before each frame: a hold that cleared the speed just once
            // would pass the first round and fail the second.
            opponent.rigidbody->SetVelocity({6, 0, 0});
            t.Frames(1);
            EXPECT_EQ(opponent.rigidbody->velocity().x, 0.0f);  // held still every frame
        }

        // The cinematic camera moved meanwhile: the blend starts from where it is now.
        Transform& shown = performer.cinematicCameraRight->transform();
        shown.localPosition += Vector3{0.4f, 0.2f, -0.3f};
        // Read after the camera was moved and before the operation that switches it off; this is
        // the pose the blend has to start from.
        const Vector3 pose = shown.position();
        const Quaternion turn = shown.rotation();
        t.world->CallOperation(performer.gameObject(), "SetActiveCameraMain", Value::Int(0));
        EXPECT_TRUE(gm.mainCamera->activeSelf());
        EXPECT_FALSE(follow.isNormal);
        EXPECT_EQ(follow.firstPosition2, pose);
        EXPECT_TRUE(SameRotation(follow.firstRotation2, turn));
        // The skill's profile gives way to the one belonging to the current stage.
        EXPECT_EQ(gm.postProcessVolume->profile, gm.listProfile[size_t(gm.idStage)]);
        EXPECT_EQ(opponent.animator->speed, 1.0f);
        EXPECT_FALSE(performer.isPauseTimeCombo);
        EXPECT_FALSE(performer.cinematicCameraLeft->activeSelf() || performer.cinematicCameraRight->activeSelf());

        t.Frames(1);  // a fifteenth of the way back from the cinematic pose
        Vector3 first = gm.mainCamera->transform().position();
        // The blend advances by 4 per second, so one frame covers 4 / 60 = 1/15 of the path from
        // the cinematic pose to firstPosition1.
        EXPECT_LT((first - (pose + (follow.firstPosition1 - pose) * (4 * kFrame))).Magnitude(), 1e-3f);
        // At that rate the blend takes 0.25 s, so 0.3 s more is past its end.
        t.Seconds(0.3f);
        EXPECT_TRUE(follow.isNormal);
        EXPECT_LT(std::fabs(gm.mainCamera->transform().position().x - followPose.x), 0.5f);
        // The same push that was cancelled in the loop above must now survive a frame.
        opponent.rigidbody->SetVelocity({6, 0, 0});
        t.Frames(1);
        EXPECT_NE(opponent.rigidbody->velocity().x, 0.0f);  // the hold has let go
    }
}

TEST(FighterEffects, ThrownWeaponsFlyAlongTheThrowersFacing) {
    struct Case {
        bool enemy;
        float scaleZ;
        int direction;
        bool flipped;
        int spin;  // sense of the turn about the weapon's own x axis
        const char* tag;
    };
    // The sign of scale z decides flip and spin for both sides, while direction also depends on
    // the side: at scale z 1 the player throws towards 1 and the opponent towards -1.
    for (Case c : {Case{false, 1, 1, false, 1, "ThrowWeaponPlayer"}, Case{false, -1, -1, true, -1, "ThrowWeaponPlayer"},
                   Case{true, 1, -1, false, 1, "ThrowWeaponEnemy"}, Case{true, -1, 1, true, -1, "ThrowWeaponEnemy"}}) {
        for (TypeMovement type : {TypeMovement::Type1, TypeMovement::Type2}) {
            SCOPED_TRACE(std::string(c.enemy ? "Enemy" : "Player") + " scale z " + std::to_string(c.scaleZ) +
                         (type == TypeMovement::Type1 ? " level" : " slanted"));
            EffectsWorld t;
            Fighter& f = c.enemy ? static_cast<Fighter&>(t.enemy()) : t.player();
            // Far above the fight, so the weapon meets nothing.
            f.transform().localPosition.y = 40;
            f.transform().localScale.z = c.scaleZ;
            // Argument 1 throws from positionThrowWeapon2, as the position check below confirms.
            t.world->CallOperation(f.gameObject(), "CreateThrowWeapon", Value::Int(1));
            GameObject* thrown = t.Newest("TestWeapon");
            ASSERT_TRUE(thrown);
            ThrowWeapon& w = *thrown->GetComponent<ThrowWeapon>();
            // Set between the throw and the first step, before the weapon has moved, so the whole
            // flight uses this type.
            w.typeMovement = type;
            EXPECT_EQ(w.direction, c.direction);
            EXPECT_EQ(w.owner, c.enemy ? Owner::Enemy : Owner::Player);
            EXPECT_EQ(thrown->tag, c.tag);
            EXPECT_EQ(thrown->transform().localScale.z < 0, c.flipped);
            EXPECT_LT((thrown->transform().position() - f.positionThrowWeapon2->position()).Magnitude(), 1e-4f);
            const Vector3 start = thrown->transform().position();
            const Quaternion startTurn = thrown->transform().rotation();
            Ref<GameObject> alive(thrown);

            t.world->Step(0.02f);  // one fixed step
            ASSERT_TRUE(alive);
            // The turn since the throw is about the weapon's own x axis, in the sense of the table.
            Quaternion turn = startTurn.Inverse() * thrown->transform().rotation();
            EXPECT_NEAR(turn.y, 0.0f, 1e-4f);
            EXPECT_NEAR(turn.z, 0.0f, 1e-4f);
            // For a turn by angle a about x, x * w is sin(a) / 2, so its sign gives the sense of
            // the turn. It stays the same if the quaternion is negated, which the sign of x alone
            // would not.
            EXPECT_GT(float(c.spin) * turn.x * turn.w, 0.0f);
            t.Seconds(0.9f);
            ASSERT_TRUE(alive);
            Vector3 flown = thrown->transform().position() - start;
            if (type == TypeMovement::Type1) {
                EXPECT_NEAR(flown.y, 0.0f, 1e-4f);
                // After 0.92 s at 5 units per second the weapon is at most about 4.6 away; 4.4
                // leaves room for a fixed step or two.
                EXPECT_GT(flown.x * float(c.direction), 4.4f);
            } else {
                // The slanted path falls about 0.32 for each unit flown forward. Multiplying by
                // direction makes forward positive for both facings.
                EXPECT_NEAR(flown.y / (flown.x * float(c.direction)), -0.3048106f / 0.95241296f, 1e-3f);
            }
            t.Seconds(0.15f);
            EXPECT_FALSE(alive);  // gone a second after it started
        }
    }
}

TEST(FighterEffects, AWeaponThatMeetsNothingFliesItsSpeedForOneSecond) {
    EffectsWorld t;
    t.player().transform().localPosition.y = 40;
    t.world->CallOperation(t.player().gameObject(), "CreateThrowWeapon", Value::Int(0));
    GameObject* thrown = t.Newest("TestWeapon");
    ASSERT_TRUE(thrown);
    const Vector3 start = thrown->transform().position();
    Vector3 last = start;
    Ref<GameObject> alive(thrown);
    while (alive) {
        // The position is read before the step, because that step may destroy the weapon; last
        // therefore holds the final place seen alive.
        last = thrown->transform().position();
        t.world->Step(0.02f);
    }
    // Fifty fixed steps of 5 units per second (the first frame's Start comes after its fixed step).
    EXPECT_NEAR(last.x - start.x, 5.0f, 0.11f);
}

TEST(FighterEffects, AWeaponThatReachesTheOpponentPlaysItsReactionAndIsGone) {
    EffectsWorld t;
    t.ReleaseFight();
    Enemy& e = t.enemy();
    const float hp = e.statusCharacter->currentHP;
    e.damaged = 12;  // the record the thrower's attacks last wrote
    t.world->CallOperation(t.player().gameObject(), "CreateThrowWeapon", Value::Int(0));
    GameObject* thrown = t.Newest("TestWeapon");
    ASSERT_TRUE(thrown);
    // Raised to 10, twice the speed of the free flight above, so the weapon can cover up to 10
    // units within its one second.
    thrown->GetComponent<ThrowWeapon>()->speedMove = 10;
    Ref<GameObject> alive(thrown);
    bool reacted = false;
    // Sixty frames are one second, the weapon's whole life, so a miss ends the loop instead of
    // hanging it. Leaving at the first Hit01 frame lets the next check see that the weapon is gone
    // by then.
    for (int i = 0; i < 60 && !reacted; ++i) {
        t.Frames(1);
        reacted = t.State(e) == "Hit01";
    }
    EXPECT_TRUE(reacted);
    EXPECT_FALSE(alive);
    // The loss of health is checked a little after the reaction begins, not on its first frame.
    t.Seconds(0.1f);
    EXPECT_LT(e.statusCharacter->currentHP, hp);
    // The thrower's own volumes never answer their own side's weapon.
    t.world->CallOperation(t.player().gameObject(), "CreateThrowWeapon", Value::Int(0));
    GameObject* own = t.Newest("TestWeapon");
    ASSERT_TRUE(own);
    // Placed right on its thrower, so the volumes overlap at once and only the side can keep the
    // reaction from playing.
    own->transform().SetPosition(t.player().transform().position());
    t.Frames(3);
    EXPECT_NE(t.State(t.player()), "Hit01");
}

}  // namespace
}  // namespace kestrune
