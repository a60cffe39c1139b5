// The fighters' remote calls between two phones, and the copy checked against the offline rules:
// parameters only on change, death on a received HP of 0, the reaction counter, the Skill flag
// and the drift pin of the copy.
#include <cmath>

#include "content/fighter_skin.h"
#include "fighters/throw_weapon.h"
#include "frontend/sound_gameplay.h"
#include "online_fixture.h"
#include "platform/animator.h"
#include "platform/game_object.h"
#include "platform/post_process_volume.h"
#include "platform/rect_transform.h"
#include "platform/rigidbody.h"
#include "platform/reflect.h"
#include "platform/transform.h"

namespace kestrune::test {
namespace {

// Counts the "SetBoolAnimator" calls its object receives, beside the fighter's own receiver.
class CallCounter : public Behaviour {
    KESTRUNE_COMPONENT(CallCounter)
public:
    std::vector<std::pair<int, bool>> received;
    void SetBoolAnimator(const std::vector<Value>& args) { received.emplace_back(args[1].i, args[2].b); }
};

const TypeInfo& CallCounter::StaticType() {
    static const TypeInfo t = DefineType<CallCounter, Behaviour>(
        "CallCounter", {}, {Operation("SetBoolAnimator", &CallCounter::SetBoolAnimator)});
    return t;
}

TEST(FighterCalls, ParametersAreSentOnlyWhenTheyChange) {
    OnlineRig rig;
    auto [a, b] = rig.Meet();
    ASSERT_TRUE(rig.RunUntilFighting(*a, *b));
    rig.Run(30);
    b->world->types.Register(CallCounter::StaticType());
    auto& counter = b->copy()->gameObject().AddComponent<CallCounter>();

    Player& mine = *a->mine();
    mine.ButtonPressRight(true);  // toward the opponent: "Run"
    rig.Run(40);
    EXPECT_TRUE(b->copy()->animator->GetBool("Run"));
    mine.ButtonPressRight(false);
    rig.Run(40);
    EXPECT_FALSE(b->copy()->animator->GetBool("Run"));
    std::vector<std::pair<int, bool>> expected = {{mine.idRun, true}, {mine.idRun, false}};
    EXPECT_EQ(counter.received, expected);
}

TEST(FighterCalls, ReceivedZeroHPKillsTheCopyAndBothSidesAgree) {
    OnlineRig rig;
    auto [a, b] = rig.Meet({0, 0, 0, 1000}, {1, 0, 0, 1000});
    ASSERT_TRUE(rig.RunUntilFighting(*a, *b));
    NetworkView& view = *a->mine()->networkView;
    view.RPC("SyncHP", RpcTarget::All, {Value::Int(view.viewID), Value::Float(0)});
    ASSERT_TRUE(rig.RunUntil(
        [&] { return a->gm()->statusGame == StatusGame::End && b->gm()->statusGame == StatusGame::End; }, 300));
    EXPECT_TRUE(b->copy()->animator->GetCurrentStateInfo(0).IsName("Die"));
    rig.Run(120);  // the result shows 0.5 s into the slow motion
    EXPECT_EQ(b->gm()->titleText->text, "WIN!");
    EXPECT_EQ(a->gm()->titleText->text, "LOSE!");
    EXPECT_EQ(b->prefs().Elo(), 1015);
    EXPECT_EQ(a->prefs().Elo(), 993);
    EXPECT_EQ(b->prefs().ScorePlayer(), 2);
    EXPECT_EQ(a->prefs().ScoreEnemy(), 2);
}

// A hit taken on one phone moves both manas on both: the victim's own, and the attacker's, which
// the victim's phone computes and sends through the attacker's fighter to its owner.
TEST(FighterCalls, AHitMovesBothManasOnBothPhones) {
    OnlineRig rig;
    auto [a, b] = rig.Meet();
    ASSERT_TRUE(rig.RunUntilFighting(*a, *b));
    for (Phone* p : {a, b}) p->mine()->statusCharacter->currentMana = p->copy()->statusCharacter->currentMana = 0;
    Player& victim = *b->mine();
    b->copy()->isInscreaseMana = true;
    victim.damaged = 100;
    victim.Hit(0);
    rig.Run(20);
    EXPECT_FLOAT_EQ(victim.statusCharacter->currentMana, 5);
    EXPECT_FLOAT_EQ(a->copy()->statusCharacter->currentMana, 5);
    EXPECT_FLOAT_EQ(b->copy()->statusCharacter->currentMana, 10);
    EXPECT_FLOAT_EQ(a->mine()->statusCharacter->currentMana, 10) << "the attacker's own phone";
}

// The blow that ends the round also empties the fallen fighter's bar, on its own phone too.
TEST(FighterCalls, AKnockOutEmptiesTheBarOnBothPhones) {
    OnlineRig rig;
    auto [a, b] = rig.Meet();
    ASSERT_TRUE(rig.RunUntilFighting(*a, *b));
    Player& mine = *a->mine();
    mine.damaged = mine.statusCharacter->currentHP + 100;  // the copy's blow, as its attack writes it
    mine.Hit(0);
    ASSERT_TRUE(rig.RunUntil(
        [&] { return a->gm()->statusGame == StatusGame::End && b->gm()->statusGame == StatusGame::End; }, 300));
    rig.Run(120);
    EXPECT_EQ(a->gm()->titleText->text, "LOSE!");
    EXPECT_FLOAT_EQ(a->gm()->hpBarPlayer->sizeDelta.x, 0);
    EXPECT_FLOAT_EQ(b->gm()->hpBarEnemy->sizeDelta.x, 0);
}

// Each phone's fighter wears its owner's skin on both phones, whatever the other phone stores.
TEST(FighterCalls, TheOwnersSkinOnBothPhones) {
    OnlineRig rig;
    auto [a, b] = rig.Meet({0, 2, 0}, {1, 1, 0});
    auto worn = [](Fighter& f) {
        GameObject* model = f.gameObject().GetChild(0);
        FighterSkin* skin = model ? model->GetComponent<FighterSkin>() : nullptr;
        return skin ? skin->skin() : -1;
    };
    rig.Run(10);
    EXPECT_EQ(worn(*a->mine()), 2);
    EXPECT_EQ(worn(*b->copy()), 2);
    EXPECT_EQ(worn(*b->mine()), 1);
    EXPECT_EQ(worn(*a->copy()), 1);
    EXPECT_EQ(b->world->prefs.GetInt("SkinPlayer"), 1) << "a received skin is not stored";
}

TEST(FighterCalls, CountersHpAndManaReachBothControllersOfTheCopy) {
    OnlineRig rig;
    auto [a, b] = rig.Meet();
    NetworkView& view = *a->mine()->networkView;
    view.RPC("SyncThuTuAnimationHit", RpcTarget::All, {Value::Int(view.viewID), Value::Int(3)});
    view.RPC("SyncHP", RpcTarget::All, {Value::Int(view.viewID), Value::Float(321)});
    view.RPC("SyncMana", RpcTarget::All, {Value::Int(view.viewID), Value::Float(44)});
    view.RPC("SetScale", RpcTarget::All, {Value::Int(view.viewID), Value::Float(1), Value::Float(2), Value::Float(-1)});
    // Another object's view id changes nothing.
    view.RPC("SyncHP", RpcTarget::All, {Value::Int(view.viewID + 1), Value::Float(1)});
    rig.Run(10);
    Enemy& copy = *b->copy();
    EXPECT_EQ(copy.thuTuAnimationHit, 3);
    EXPECT_EQ(copy.gameObject().GetComponent<Player>()->thuTuAnimationHit, 3);
    EXPECT_EQ(a->mine()->thuTuAnimationHit, 3) << "on the owner only the Player value";
    EXPECT_FLOAT_EQ(copy.statusCharacter->currentHP, 321);
    EXPECT_FLOAT_EQ(copy.statusCharacter->currentMana, 44);
    EXPECT_EQ(copy.transform().localScale, (Vector3{1, 2, -1}));
}

TEST(OnlineCopy, SkillFlagEndsWithTheSkillAndTheCopyIsNeverPinned) {
    OnlineRig rig;
    auto [a, b] = rig.Meet();
    ASSERT_TRUE(rig.RunUntilFighting(*a, *b));
    Enemy& copy = *b->copy();
    // The owner enters the Skill; the copy follows through the mirrored parameter.
    a->mine()->animator->SetBool("Skill", true);
    ASSERT_TRUE(rig.RunUntil([&] { return copy.isSkillAnimation; }, 120));
    a->mine()->animator->SetBool("Skill", false);
    ASSERT_TRUE(rig.RunUntil([&] { return !copy.animator->GetCurrentStateInfo(0).IsName("Skill"); }, 600));
    rig.Run(2);
    EXPECT_FALSE(copy.isSkillAnimation) << "a flag left set would zero the copy's push-back every frame";

    // Standing in Idle, the copy still follows the stream instead of its last resting place.
    rig.Run(120);
    EXPECT_FALSE(copy.isIdleAnimation);
    Vector3 owner = a->mine()->transform().position();
    a->mine()->transform().SetPosition(owner + Vector3{0.8f, 0, 0});
    a->mine()->firstPosition = a->mine()->transform().position();
    rig.Run(60);
    EXPECT_NEAR(copy.transform().position().x, a->mine()->transform().position().x, 0.05);
}

// The copy of the other player's fighter faces where its owner shows it, on both seats.
TEST(OnlineCopy, FacesLikeItsOwner) {
    OnlineRig rig;
    auto [a, b] = rig.Meet();
    ASSERT_TRUE(rig.RunUntilFighting(*a, *b));
    rig.Run(30);
    EXPECT_EQ(b->copy()->transform().localScale.z, a->mine()->transform().localScale.z) << "seat 0";
    EXPECT_EQ(a->copy()->transform().localScale.z, b->mine()->transform().localScale.z) << "seat 1";
    // The two sides cross: each turns round on its own phone and its copy turns with it.
    a->mine()->transform().SetPosition({5, 0, 0});
    b->mine()->transform().SetPosition({-5, 0, 0});
    a->mine()->firstPosition = a->mine()->transform().position();
    b->mine()->firstPosition = b->mine()->transform().position();
    rig.Run(60);
    ASSERT_EQ(a->mine()->direction, -1);
    EXPECT_EQ(b->copy()->transform().localScale.z, a->mine()->transform().localScale.z) << "seat 0, crossed";
    EXPECT_EQ(a->copy()->transform().localScale.z, b->mine()->transform().localScale.z) << "seat 1, crossed";
}

// A clip's slash event reaches every controller on the fighter's object; on the copy both the
// Player and the Enemy side answer it, and one slash must come of it, as on the owning phone.
TEST(OnlineCopy, ASlashEventSpawnsOneSlashOnEachPhone) {
    OnlineRig rig;
    auto [a, b] = rig.Meet();
    ASSERT_TRUE(rig.RunUntilFighting(*a, *b));
    auto slashes = [](Fighter& f, Transform* anchor) {
        size_t n = 0;
        for (GameObject* child : anchor->gameObject().children())
            if (child->name.find(f.slashVFX.name) == 0) ++n;
        return n;
    };
    auto lastSlash = [](Transform* anchor) { return anchor->gameObject().children().back()->transform().rotation(); };
    // Both fighters on both phones: the slash of the same fighter turns the same way everywhere.
    for (auto [owner, other] : {std::pair{a, b}, std::pair{b, a}}) {
        Fighter& mine = *owner->mine();
        Fighter& copy = *other->copy();
        for (const char* event : {"CreateSlashVFX1", "CreateSlashVFX2"}) {
            bool first = std::string(event).back() == '1';
            Transform* mineAnchor = (first ? mine.positionSlashVFX1 : mine.positionSlashVFX2).Get();
            Transform* copyAnchor = (first ? copy.positionSlashVFX1 : copy.positionSlashVFX2).Get();
            ASSERT_TRUE(mineAnchor && copyAnchor);
            size_t mineBefore = slashes(mine, mineAnchor), copyBefore = slashes(copy, copyAnchor);
            owner->world->CallOperation(mine.gameObject(), event, Value{});
            other->world->CallOperation(copy.gameObject(), event, Value{});
            EXPECT_EQ(slashes(mine, mineAnchor), mineBefore + 1) << event << " on the owner";
            ASSERT_EQ(slashes(copy, copyAnchor), copyBefore + 1) << event << " on the copy";
            Quaternion m = lastSlash(mineAnchor), c = lastSlash(copyAnchor);
            EXPECT_NEAR(std::abs(m.x * c.x + m.y * c.y + m.z * c.z + m.w * c.w), 1.0f, 1e-3f) << event;
        }
    }
}

// A throw event on each phone: one weapon from the owner, of its own side, and one from the copy
// (both of its controllers hear the event), of the opponent's side; each flies at the other
// fighter and ends on it.
TEST(OnlineCopy, AThrowMakesOneWeaponOnEachPhoneThatHitsTheOtherFighter) {
    OnlineRig rig;
    auto [a, b] = rig.Meet({3, 0, 0}, {1, 0, 0});  // Vesna throws
    ASSERT_TRUE(rig.RunUntilFighting(*a, *b));
    // Close enough for a second's flight.
    a->mine()->transform().SetPosition({-1.2f, 0, 0});
    a->mine()->firstPosition = a->mine()->transform().position();
    b->mine()->transform().SetPosition({1.2f, 0, 0});
    b->mine()->firstPosition = b->mine()->transform().position();
    rig.Run(60);
    struct Side {
        Phone* phone;
        Fighter* thrower;
        const char* tag;
        int direction;
    };
    for (Side s : {Side{a, a->mine(), "ThrowWeaponPlayer", 1}, Side{b, b->copy(), "ThrowWeaponEnemy", 1}}) {
        SCOPED_TRACE(s.tag);
        World& w = *s.phone->world;
        ASSERT_TRUE(w.FindGameObjectsWithTag(s.tag).empty());
        {
            World::Scope scope(w);
            w.CallOperation(s.thrower->gameObject(), "CreateThrowWeapon", Value::Int(0));
        }
        std::vector<GameObject*> thrown = w.FindGameObjectsWithTag(s.tag);
        ASSERT_EQ(thrown.size(), 1u) << "one weapon";
        ThrowWeapon* weapon = thrown[0]->GetComponent<ThrowWeapon>();
        ASSERT_NE(weapon, nullptr);
        EXPECT_EQ(weapon->direction, s.direction) << "toward the other fighter";
        EXPECT_EQ(weapon->owner, s.phone == a ? Owner::Player : Owner::Enemy);
        Ref<GameObject> flying(thrown[0]);
        int frames = 0;
        while (flying && frames < 50) {
            rig.Step();
            ++frames;
        }
        EXPECT_FALSE(flying) << "it ends on the other fighter before its second is up";
    }
}

// A skill's cinematic on each phone: the owner's freezes the copy, the copy's freezes this phone's
// own fighter and holds it still; its end brings the main camera back blending from the
// cinematic camera's pose, and the frozen fighter moves again.
TEST(OnlineCopy, ACinematicFreezesTheOtherFighterOnEachPhone) {
    OnlineRig rig;
    auto [a, b] = rig.Meet();
    ASSERT_TRUE(rig.RunUntilFighting(*a, *b));
    rig.Run(10);
    struct Side {
        Phone* phone;
        Fighter* performer;
        Fighter* frozen;
    };
    for (Side s : {Side{a, a->mine(), a->copy()}, Side{b, b->copy(), b->mine()}}) {
        SCOPED_TRACE(s.phone == a ? "the owner's cinematic" : "the copy's cinematic");
        World& w = *s.phone->world;
        GameManager& gm = *s.phone->gm();
        auto event = [&](int value) {
            World::Scope scope(w);
            w.CallOperation(s.performer->gameObject(), "SetActiveCameraMain", Value::Int(value));
        };
        event(1);
        EXPECT_FALSE(gm.mainCamera->activeSelf());
        EXPECT_FLOAT_EQ(s.frozen->animator->speed, 0);
        GameObject* left = s.performer->cinematicCameraLeft.Get();
        GameObject* right = s.performer->cinematicCameraRight.Get();
        ASSERT_TRUE(left && right);
        EXPECT_NE(left->activeSelf(), right->activeSelf()) << "one cinematic camera";
        GameObject* shown = left->activeSelf() ? left : right;
        for (int i = 0; i < 20; ++i) {
            s.frozen->rigidbody->SetVelocity({3, 0, 0});
            rig.Step();
            if (s.phone == b) {
                EXPECT_FLOAT_EQ(s.frozen->rigidbody->velocity().x, 0) << "held still, frame " << i;
            }
        }
        Vector3 pose = shown->transform().position();
        event(0);
        EXPECT_TRUE(gm.mainCamera->activeSelf());
        EXPECT_FLOAT_EQ(s.frozen->animator->speed, 1);
        EXPECT_FALSE(left->activeSelf() || right->activeSelf());
        CameraFollow& follow = *gm.FightCamera();
        EXPECT_FALSE(follow.isNormal);
        EXPECT_EQ(follow.firstPosition2, pose);
        rig.Run(30);
        EXPECT_TRUE(follow.isNormal) << "the blend hands over after 0.27 s";
    }
}

// The other player's copy goes with its owner, also inside its skill's cinematic, whose end then
// never comes: the round's end gives this phone its main view, the stage's look and its own
// fighter back, whether the other player left or this phone lost the room.
TEST(OnlineCopy, ACinematicCutShortByTheOwnersDepartureGivesTheViewBack) {
    for (bool thisPhoneLeaves : {false, true}) {
        SCOPED_TRACE(thisPhoneLeaves ? "this phone loses the room" : "the other player leaves");
        OnlineRig rig;
        auto [a, b] = rig.Meet();
        ASSERT_TRUE(rig.RunUntilFighting(*a, *b));
        {
            World::Scope scope(*b->world);
            b->world->CallOperation(b->copy()->gameObject(), "SetActiveCameraMain", Value::Int(1));
        }
        rig.Run(5);
        GameManager& gm = *b->gm();
        ASSERT_FALSE(gm.mainCamera->activeSelf());
        ASSERT_EQ(gm.postProcessVolume->profile.get(), gm.skillProfile.get());
        (thisPhoneLeaves ? b : a)->net().Disconnect();
        ASSERT_TRUE(rig.RunUntil([&] { return gm.statusGame == StatusGame::End; }, 300));
        rig.Run(2);
        if (!thisPhoneLeaves) {
            EXPECT_EQ(gm.titleText->text, "WIN!");
        }
        EXPECT_TRUE(gm.mainCamera->activeSelf());
        EXPECT_EQ(gm.postProcessVolume->profile.get(), gm.listProfile[size_t(gm.idStage)].get());
        EXPECT_FLOAT_EQ(b->mine()->animator->speed, 1);
    }
}

// The other events that show or sound something come once from the copy too: each of them makes
// one sound object (or one spark) on each phone.
TEST(OnlineCopy, SoundAndSparkEventsComeOnce) {
    OnlineRig rig;
    auto [a, b] = rig.Meet();
    ASSERT_TRUE(rig.RunUntilFighting(*a, *b));
    for (Phone* p : {a, b}) {
        p->prefs().SetEffectSoundVolume(1);
        // A sound player whose every sound is some object of the scene's templates.
        TemplateRef sound{p->mine()->slashVFX.name};
        auto& player = p->world->CreateObject("TestSounds").AddComponent<SoundGameplay>();
        player.listBlockSound = player.listHitSound = {sound};
        player.walkBackSound = sound;
    }
    rig.Run(1);
    for (const char* event : {"PlayBlockSound", "PlayWalkBackSound", "PlayHitSound", "CreateHitVFX"}) {
        for (auto [phone, fighter] :
             {std::pair<Phone*, Fighter*>{a, a->mine()}, std::pair<Phone*, Fighter*>{b, b->copy()}}) {
            World::Scope scope(*phone->world);  // as while its frame runs
            size_t before = phone->world->objectCount();
            phone->world->CallOperation(fighter->gameObject(), event, Value{});
            EXPECT_EQ(phone->world->objectCount(), before + 1)
                << event << (phone == a ? " on the owner" : " on the copy");
        }
    }
}

}  // namespace
}  // namespace kestrune::test
