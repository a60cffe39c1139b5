// The content's templates instantiate headless with the children, tags, layers and components the
// fighters rely on; attachers get the built object and the controllers they add receive the
// character's values by name; clips drive the boxes; stages, thrown weapons and effects build.
#include <gtest/gtest.h>

#include <cmath>

#include "content/fighter_layout.h"
#include "content/fighter_skin.h"
#include "content_fixture.h"
#include "fighters/list_combo.h"
#include "fighters/status_character.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/graphics.h"
#include "platform/mesh_renderer.h"
#include "platform/particle_burst.h"
#include "platform/reflect.h"
#include "platform/ribbon_trail.h"
#include "platform/rigidbody.h"
#include "platform/world.h"
#include "scenes/content_templates.h"
#include "scenes/fighter_template.h"

namespace kestrune {
namespace {

// Stand-ins with the field names of the real controllers: the builders address controllers only
// by class and field name, which is what these check.
class StandInController : public Behaviour {
public:
    // Written by the template builders through the reflected names, not by these tests. The
    // numbers start at zero and the references empty, so a value that was not delivered differs
    // from the character's.
    float speedRun = 0, speedWalkBack = 0;
    KnockdownAtAttack knockdownAtAttack = KnockdownAtAttack::Attack8;
    TemplateRef throwWeaponGO, slashVFX, hitVFX;
    Ref<Transform> positionSlashVFX1, positionSlashVFX2, positionThrowWeapon1, positionThrowWeapon2;
    Ref<Transform> positionHitVFXTrai, positionHitVFXPhai;
    Ref<GameObject> cinematicCameraLeft, cinematicCameraRight;
};

template <class C>
std::vector<FieldInfo> StandInFields() {
    // The string is what a builder looks up and the member is where the value lands; renaming a
    // string breaks the delivery even though the code still compiles.
    return {Field("speedRun", &C::speedRun),
            Field("speedWalkBack", &C::speedWalkBack),
            Field("knockdownAtAttack", &C::knockdownAtAttack),
            Field("throwWeaponGO", &C::throwWeaponGO),
            Field("slashVFX", &C::slashVFX),
            Field("hitVFX", &C::hitVFX),
            Field("positionSlashVFX1", &C::positionSlashVFX1),
            Field("positionSlashVFX2", &C::positionSlashVFX2),
            Field("positionThrowWeapon1", &C::positionThrowWeapon1),
            Field("positionThrowWeapon2", &C::positionThrowWeapon2),
            Field("positionHitVFXTrai", &C::positionHitVFXTrai),
            Field("positionHitVFXPhai", &C::positionHitVFXPhai),
            Field("cinematicCameraLeft", &C::cinematicCameraLeft),
            Field("cinematicCameraRight", &C::cinematicCameraRight)};
}

// Adds no fields of its own. It is a type apart from StandInEnemy so that an online fighter can
// carry both and each can be fetched by its type.
class StandInPlayer final : public StandInController {
    KESTRUNE_COMPONENT(StandInPlayer)
};
class StandInEnemy final : public StandInController {
    KESTRUNE_COMPONENT(StandInEnemy)
};
// Takes the flight values of a thrown weapon, again by field name.
class StandInWeapon final : public Behaviour {
    KESTRUNE_COMPONENT(StandInWeapon)
public:
    float speedRotate = 0, speedMove = 0;
    std::string typeMovement;
};

// Registered under the name "Player", not the name of the class, because the builders find a
// controller by that name. The type is built on the first call and the same object is returned
// afterwards.
const TypeInfo& StandInPlayer::StaticType() {
    static const TypeInfo t = DefineType<StandInPlayer, Behaviour>("Player", StandInFields<StandInPlayer>());
    return t;
}
const TypeInfo& StandInEnemy::StaticType() {
    static const TypeInfo t = DefineType<StandInEnemy, Behaviour>("Enemy", StandInFields<StandInEnemy>());
    return t;
}
// Poses as "ThrowWeapon"; its three names must match those under which the weapon builder sends
// the speeds and the movement.
const TypeInfo& StandInWeapon::StaticType() {
    static const TypeInfo t =
        DefineType<StandInWeapon, Behaviour>("ThrowWeapon", {Field("speedRotate", &StandInWeapon::speedRotate),
                                                             Field("speedMove", &StandInWeapon::speedMove),
                                                             Field("typeMovement", &StandInWeapon::typeMovement)});
    return t;
}

// A fixed step, so step counts below read as time: 60 steps are one second.
constexpr float kFrame = 1.0f / 60.0f;

// The test framework makes a new fixture for each test, so every test has its own World and its
// own list of built fighters, while the shipped content is loaded once and shared.
class ContentTemplates : public ::testing::Test {
protected:
    // The types are registered first, then the hooks are filled, and the templates are registered
    // last because they take the hooks along. If the content did not load, the fatal check here
    // keeps the test body from running.
    void SetUp() override {
        content = test::ShippedContent();
        ASSERT_TRUE(content);
        world.log.SetEcho(false);
        RegisterContentTypes(world);
        TemplateAttachers hooks;
        hooks.fighter.push_back([this](const FighterBuild& b) {
            seen.push_back(b.root.name);
            if (b.side != FighterSide::Opponent) b.root.AddComponent<StandInPlayer>();
            if (b.side != FighterSide::Local) b.root.AddComponent<StandInEnemy>();
        });
        hooks.weapon.push_back([](const WeaponBuild& b) { b.root.AddComponent<StandInWeapon>(); });
        RegisterContentTemplates(world, content, hooks, options);
    }

    // Builds a template at the world origin without rotation, for checks that do not depend on the
    // template's own place or facing.
    GameObject& Make(const std::string& name) {
        GameObject* o = world.Instantiate(name, {}, Quaternion::Identity());
        EXPECT_TRUE(o) << name;
        return *o;
    }
    // A template at its own pose, as the match controller builds fighters.
    GameObject& MakeAtOwnPose(const std::string& name) {
        // Lives until the function returns, so the whole build happens inside the batch.
        World::BuildBatch batch(world);
        return world.templates.Find(name)->build(world);
    }

    std::shared_ptr<const Content> content;
    // Left at the defaults, with which the visual model is built; the headless test passes its own
    // options instead.
    TemplateOptions options;
    World world;
    std::vector<std::string> seen;
};

// What one fighter template must look like. The body layer is expected on the root and on the
// damaged and defender boxes, the attack layer on the attack box alone. The sign of startX also
// gives the expected facing.
struct SideCase {
    FighterSide side;
    int character;
    const char* name;
    const char* rootTag;
    int bodyLayer, attackLayer;
    const char* suffix;  // of the box tags
    float startX;
};

TEST_F(ContentTemplates, FightersCarryTheirChildrenTagsLayersAndData) {
    // The online fighter shares the local one's tags, layers and start; its name and its second
    // controller set it apart.
    const SideCase cases[] = {
        {FighterSide::Local, 0, "Player0", "Player", 10, 9, "Player", -3},
        {FighterSide::Opponent, 3, "Enemy3", "Enemy", 12, 11, "Enemy", 3},
        {FighterSide::Online, 15, "Online15", "Player", 10, 9, "Player", -3},
    };
    for (const SideCase& k : cases) {
        SCOPED_TRACE(k.name);
        const CharacterDef& c = content->characters[size_t(k.character)];
        // Built at its own pose, since the start position and the facing are part of what is
        // checked.
        GameObject& f = MakeAtOwnPose(k.name);
        EXPECT_EQ(f.tag, k.rootTag);
        EXPECT_EQ(f.layer, k.bodyLayer);
        EXPECT_FLOAT_EQ(f.transform().position().x, k.startX);
        // Facing: the local template looks along +x, the opponent's along -x, at scale z +1.
        EXPECT_NEAR(f.transform().forward().x, k.startX < 0 ? 1.0f : -1.0f, 1e-5f);

        for (const std::string& child : FighterChildNames()) EXPECT_TRUE(f.FindChild(child)) << child;
        // The model root has to be the first child: other tests here reach the model and its skin
        // through GetChild(0).
        EXPECT_EQ(f.GetChild(0)->name, kModelRoot);
        GameObject* attack = f.FindChild(kBoxAttack);
        GameObject* damaged = f.FindChild(kBoxDamaged);
        GameObject* defender = f.FindChild(kBoxDefender);
        EXPECT_EQ(attack->layer, k.attackLayer);
        EXPECT_EQ(damaged->layer, k.bodyLayer);
        EXPECT_EQ(defender->layer, k.bodyLayer);
        EXPECT_EQ(damaged->tag, std::string("BoxDamaged") + k.suffix);
        EXPECT_EQ(defender->tag, std::string("BoxDefender") + k.suffix);
        EXPECT_FALSE(attack->GetComponent<BoxCollider>()->isTrigger);
        EXPECT_TRUE(damaged->GetComponent<BoxCollider>()->isTrigger);
        // The boxes start switched off; it is the attack clips that turn them on, so one left
        // active here could register contact in Idle.
        for (GameObject* box : {attack, damaged, defender}) EXPECT_FALSE(box->activeSelf());
        for (const char* cam : {kCinematicCameraLeft, kCinematicCameraRight}) {
            EXPECT_FALSE(f.FindChild(cam)->activeSelf());
            EXPECT_TRUE(f.FindChild(cam)->GetComponent<Camera>());
        }

        ASSERT_TRUE(f.GetComponent<Rigidbody>());
        // Keeps the physics from tipping the fighter over when bodies collide.
        EXPECT_TRUE(f.GetComponent<Rigidbody>()->freezeRotation);
        StatusCharacter* stats = f.GetComponent<StatusCharacter>();
        ASSERT_TRUE(stats);
        EXPECT_EQ(stats->maxHP, c.Stat("maxHP"));
        EXPECT_EQ(stats->damagedAttack7, c.Stat("damagedAttack7"));
        EXPECT_EQ(int(stats->levelAttack), int(c.Stat("levelAttack")));
        ListCombo* lists = f.GetComponent<ListCombo>();
        ASSERT_TRUE(lists);
        // List n holds the follow-ups after attack n, with 0 for the neutral stance, so the ten
        // lists run from 0 to 9.
        for (int n = 0; n < 10; ++n) EXPECT_EQ(*lists->From(n), c.combos[size_t(n)]);
        Animator* animator = f.GetComponent<Animator>();
        ASSERT_TRUE(animator);
        // Compared by address: the animator must use the content's own controller object, not a
        // copy. The local and online sides share one and the opponent has another.
        EXPECT_EQ(animator->controller(),
                  k.side == FighterSide::Opponent ? content->opponentController.get() : content->localController.get());
    }
    // The hook must have run exactly once for each fighter, in the order they were built.
    EXPECT_EQ(seen, (std::vector<std::string>{"Player0", "Enemy3", "Online15"}));
}

TEST_F(ContentTemplates, ControllersGetTheCharactersValuesByName) {
    // Character 3 throws: each controller gets the weapon template of its own side.
    GameObject& online = Make("Online3");
    const CharacterDef& c = content->characters[3];
    // An online fighter carries both controllers, so a single build shows the values reaching
    // either type.
    StandInPlayer* player = online.GetComponent<StandInPlayer>();
    StandInEnemy* enemy = online.GetComponent<StandInEnemy>();
    ASSERT_TRUE(player && enemy);
    EXPECT_EQ(player->throwWeaponGO.name, "ThrowWeaponPlayer3");
    EXPECT_EQ(enemy->throwWeaponGO.name, "ThrowWeaponEnemy3");
    // Beyond the weapon's side, both controllers must hold the same character's values and
    // effects.
    for (StandInController* k : {static_cast<StandInController*>(player), static_cast<StandInController*>(enemy)}) {
        EXPECT_EQ(k->speedRun, c.speedRun);
        EXPECT_EQ(k->speedWalkBack, c.speedWalkBack);
        EXPECT_EQ(k->knockdownAtAttack, c.knockdownAtAttack);
        EXPECT_EQ(k->slashVFX.name, "SlashVFX3");
        EXPECT_EQ(k->hitVFX.name, "HitVFX3");
        // Compared by address, so the reference must point at the child of this very fighter and
        // not at one that merely has the same name.
        EXPECT_EQ(k->positionSlashVFX1.Get(), &online.FindChild("PositionSlashVFX1")->transform());
        EXPECT_EQ(k->positionThrowWeapon2.Get(), &online.FindChild("PositionThrowWeapon2")->transform());
        EXPECT_EQ(k->positionHitVFXPhai.Get(), &online.FindChild("PositionHitVFXPhai")->transform());
        EXPECT_EQ(k->cinematicCameraLeft.Get(), online.FindChild(kCinematicCameraLeft));
    }
    // A character without a thrown weapon leaves the field empty.
    EXPECT_TRUE(Make("Player0").GetComponent<StandInPlayer>()->throwWeaponGO.empty());
    // A name the builders could not match would be expected to leave a message. The front entry is
    // read just when the check fails, which is when there is one.
    EXPECT_TRUE(world.log.Recent().empty()) << world.log.Recent().front();
}

TEST_F(ContentTemplates, AnAttackClipSwitchesTheBoxesOnTheFloor) {
    GameObject& stage = Make("Stage0");
    // Stages are built inactive, and the fighters need this one's floor to stand on.
    stage.SetActive(true);
    GameObject& f = MakeAtOwnPose("Player0");
    MakeAtOwnPose("Enemy0");
    // One second for the bodies to settle on the floor before the pose and the state are checked.
    for (int i = 0; i < 60; ++i) world.Step(kFrame);
    // Standing on the floor, at rest, in Idle.
    EXPECT_NEAR(f.transform().position().y, 0.0f, 0.05f);
    Animator& animator = *f.GetComponent<Animator>();
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("Idle"));

    // Sets a request that the animator acts on in a later step, so the loop below watches for the
    // state instead of expecting it at once.
    animator.SetBool("Attack1", true);
    bool attacked = false, hitBox = false, guardBox = false;
    // The attack and the way back to Idle must fit in 90 steps, 1.5 s. The boxes are active for
    // just a part of that, so the flags latch any step on which they were seen.
    for (int i = 0; i < 90; ++i) {
        world.Step(kFrame);
        if (animator.GetCurrentStateInfo(0).IsName("Attack1")) {
            attacked = true;
            // Left set, the request would start the attack again and the fighter might not be back
            // in Idle after the loop.
            animator.SetBool("Attack1", false);  // what the fighter's follow-up pruning does
        }
        hitBox = hitBox || f.FindChild(kBoxDamaged)->activeSelf();
        guardBox = guardBox || f.FindChild(kBoxDefender)->activeSelf();
    }
    EXPECT_TRUE(attacked);
    EXPECT_TRUE(hitBox);
    EXPECT_TRUE(guardBox);
    EXPECT_TRUE(animator.GetCurrentStateInfo(0).IsName("Idle"));
    // The clip must also switch the box off again; a box left on would stay active in Idle.
    EXPECT_FALSE(f.FindChild(kBoxDamaged)->activeSelf());
}

// With the root's scale z flipped (facing turned), anchors move to the new front, and the camera
// meant for that facing (left at scale z > 0, right below) looks at the fighter's front.
TEST_F(ContentTemplates, AnchorsAndCinematicCamerasFollowTheFacing) {
    // The two templates start out facing opposite ways, so a sign that is right for one alone
    // would fail on the other.
    for (const char* name : {"Player2", "Enemy2"}) {
        SCOPED_TRACE(name);
        GameObject& f = MakeAtOwnPose(name);
        // Read once before the scale is touched, so the expected facing does not depend on how a
        // flipped scale affects forward(). Enemy2 starts at -1; with scale z -1 the product is +1,
        // so its front is then at +x.
        const float facing0 = f.transform().forward().x > 0 ? 1.0f : -1.0f;
        for (float scaleZ : {1.0f, -1.0f}) {
            f.transform().localScale = {1, 1, scaleZ};
            const float facing = facing0 * scaleZ;
            const Vector3 at = f.transform().position();
            // Multiplying by the facing turns "in front" into a positive distance on either side:
            // a fighter at x 3 facing -1 with its anchor at 2.2 gives (2.2 - 3) * -1 = 0.8, which
            // is above 0.3.
            EXPECT_GT((f.FindChild("PositionSlashVFX1")->transform().position().x - at.x) * facing, 0.3f);
            EXPECT_GT((f.FindChild("PositionThrowWeapon1")->transform().position().x - at.x) * facing, 0.3f);
            // The hit spark shows toward the viewer (the main camera stands at z -10.6).
            EXPECT_LT(f.FindChild("PositionHitVFXTrai")->transform().position().z, at.z);
            // Chosen by the scale and not by the facing: Enemy2 at scale z +1 looks along -x and
            // still uses the left camera.
            GameObject* cam = f.FindChild(scaleZ > 0 ? kCinematicCameraLeft : kCinematicCameraRight);
            Vector3 eye = cam->transform().position();
            const FacingPoint& aim = content->fighter.cameraTarget;
            // The aim is stored relative to the fighter, so forward is multiplied by the facing,
            // and toward is negated because the viewer is on the negative z side.
            Vector3 front = at + Vector3{facing * aim.forward, aim.up, -aim.toward};
            Vector3 look = (front - eye).Normalized();
            // The dot product of two unit directions is the cosine of the angle between them;
            // above 0.999 the camera looks within about 2.6 degrees of the target.
            EXPECT_GT(Dot(cam->transform().forward(), look), 0.999f);
            EXPECT_GT((eye.x - at.x) * facing, 1.0f);  // in front of the fighter
            EXPECT_LT(eye.z, at.z);                    // on the viewer's side
        }
    }
}

TEST_F(ContentTemplates, TheModelHasEveryBoneAndRecolours) {
    GameObject& f = Make("Player7");
    for (const std::string& bone : FighterBonePaths()) EXPECT_TRUE(f.Find(bone)) << bone;
    // The skin component is on the model root, the fighter's first child, and not on the fighter
    // itself.
    FighterSkin* skin = f.GetChild(0)->GetComponent<FighterSkin>();
    ASSERT_TRUE(skin);
    const CharacterDef& c = content->characters[7];
    EXPECT_EQ(skin->skinCount(), int(c.skins.size()));
    // Fatal, because the next line takes the first part and an empty list has none.
    ASSERT_GE(skin->parts.size(), 18u);
    const FighterSkin::Part& first = skin->parts.front();
    // A newly built fighter wears skin 0. The expected colour is looked up by the part's role, so
    // the check does not depend on which part comes first.
    EXPECT_EQ(first.renderer->material.baseColor, c.skins[0].Of(first.role));
    // Goes through the operation's name, which shows that the skin can be changed by a caller that
    // does not know its type. Both the index and the material must follow.
    world.CallOperation(*f.GetChild(0), "ApplySkin", Value::Int(2));
    EXPECT_EQ(skin->skin(), 2);
    EXPECT_EQ(first.renderer->material.baseColor, c.skins[2].Of(first.role));
    skin->ApplySkin(99);  // out of range: unchanged
    EXPECT_EQ(skin->skin(), 2);
}

TEST_F(ContentTemplates, HeadlessTemplatesSkipTheModel) {
    // A World of its own, because the fixture's already holds these templates registered with the
    // model. No attachers are passed, so this fighter gets no controllers.
    World headless;
    headless.log.SetEcho(false);
    RegisterContentTemplates(headless, content, {}, TemplateOptions{false});
    GameObject* f = headless.Instantiate("Enemy9");
    ASSERT_TRUE(f);
    // The model root stays even when its contents are skipped, so the child order is the same as
    // with a model. The boxes must also remain, as hits depend on them.
    EXPECT_EQ(f->GetChild(0)->name, kModelRoot);
    EXPECT_EQ(f->GetChild(0)->childCount(), 0u);
    EXPECT_FALSE(f->GetComponentInChildren<MeshRenderer>());
    EXPECT_FALSE(f->GetComponent<Animator>()->animateBones);
    EXPECT_TRUE(f->FindChild(kBoxDamaged)->GetComponent<BoxCollider>());
}

TEST_F(ContentTemplates, StagesWeaponsAndEffectsBuild) {
    GameObject& stage = Make("Stage4");
    EXPECT_FALSE(stage.activeSelf());  // the match controller activates the chosen stage
    EXPECT_TRUE(stage.FindChild("Floor")->GetComponent<BoxCollider>());
    // The walls must stand outside x -6.5 and 6.5, leaving at least 13 units between their
    // centres.
    EXPECT_LT(stage.FindChild("WallLeft")->transform().position().x, -6.5f);
    EXPECT_GT(stage.FindChild("WallRight")->transform().position().x, 6.5f);
    stage.SetActive(true);
    // Read once the stage is active, and compared with the entry of the same index, so the colours
    // of another stage would fail here.
    EXPECT_EQ(world.graphics().renderSettings.fogColor, content->stages[4].fogColor);
    EXPECT_EQ(world.graphics().renderSettings.skyTop, content->stages[4].skyTop);

    int throwers = 0;
    for (const CharacterDef& c : content->characters) {
        if (!c.throwWeapon) {
            // A character without a thrown weapon must have no template under that name, in line
            // with the empty field its controller keeps.
            EXPECT_FALSE(world.templates.Find(ThrowWeaponTemplateName(c.index, false)));
            continue;
        }
        ++throwers;
        // Each thrower has one template per side. Their layers, 9 and 11, are those of the local
        // and the opponent's attack boxes, so a weapon collides as its owner's attack does.
        for (bool opponent : {false, true}) {
            GameObject& w = Make(ThrowWeaponTemplateName(c.index, opponent));
            EXPECT_EQ(w.layer, opponent ? 11 : 9);
            EXPECT_EQ(w.tag, opponent ? "ThrowWeaponEnemy" : "ThrowWeaponPlayer");
            EXPECT_TRUE(w.GetComponent<Rigidbody>()->isKinematic);
            EXPECT_TRUE(w.GetComponent<BoxCollider>()->isTrigger);
            StandInWeapon* flight = w.GetComponent<StandInWeapon>();
            ASSERT_TRUE(flight);
            EXPECT_EQ(flight->speedMove, c.throwWeapon->speedMove);
            EXPECT_EQ(flight->speedRotate, c.throwWeapon->speedRotate);
            EXPECT_EQ(flight->typeMovement, c.throwWeapon->typeMovement);
        }
    }
    EXPECT_GE(throwers, 4);

    // The spark's burst and the slash's ribbon glow in the character's accent and are spent well
    // within the second the fighters give them.
    GameObject& spark = Make(HitTemplateName(5));
    GameObject& slash = Make(SlashTemplateName(5));
    ParticleBurst* burst = spark.GetComponent<ParticleBurst>();
    RibbonTrail* ribbon = slash.GetComponent<RibbonTrail>();
    ASSERT_TRUE(burst && ribbon);
    const Color accent = content->characters[5].skins[0].Of(PaletteRole::Accent);
    // A different character's spark must have another colour, which rules out one fixed colour
    // shared by every effect.
    EXPECT_NE(burst->color, Make(HitTemplateName(6)).GetComponent<ParticleBurst>()->color);
    // Just the red channel is compared, within 0.1, so the ribbon's tint may differ slightly from
    // the accent.
    EXPECT_LT(std::fabs(ribbon->color.r - accent.r), 0.1f);
    // Gives both effects frames in which to start: after two steps the burst must have its full
    // count alive and the ribbon some geometry to draw.
    world.Step(kFrame);
    world.Step(kFrame);
    EXPECT_EQ(burst->liveCount(), burst->count);
    std::vector<EffectVertex> early;
    ribbon->BuildGeometry({}, early);
    EXPECT_FALSE(early.empty());
    // With the two steps before, this makes 52 steps, about 0.87 s, by which time neither effect
    // may leave anything to draw.
    for (int i = 0; i < 50; ++i) world.Step(kFrame);
    std::vector<EffectVertex> late;
    burst->BuildGeometry({}, late);
    ribbon->BuildGeometry({}, late);
    EXPECT_EQ(burst->liveCount(), 0);
    EXPECT_TRUE(late.empty());
}

}  // namespace
}  // namespace kestrune
