// Hits and damage on both fighters: the reactions a contact plays, blocked and clean damage with the
// attacker's push-back counter, the knockdown mark, the fight's end (scored once, the result title
// after half a second of fixed-step time), Training's floor and refill, and the defense skill.
#include <vector>

#include "platform/camera.h"
#include "platform/text.h"
#include "support/fight_world.h"

namespace kestrune::test {
namespace {

TEST(Hits, LightReactionsRotateAndBothSidesHearOnlyTheOtherSide) {
    FightWorld h{FightKind::Hits};
    Collider& fromEnemy = h.Volume("BoxDamagedEnemy");
    Collider& fromPlayer = h.Volume("BoxDamagedPlayer");
    std::vector<std::string> local, opponent;
    for (int i = 0; i < 5; ++i) {
        h.Strike(h.player(), fromEnemy);
        h.Strike(h.enemy(), fromPlayer);
        local.push_back(h.State(h.player()));
        opponent.push_back(h.State(h.enemy()));
        h.Seconds(0.6f);  // back in Idle
    }
    std::vector<std::string> expected = {"Hit01", "Hit03", "Hit01", "Hit02", "Hit01"};
    EXPECT_EQ(local, expected);
    EXPECT_EQ(opponent, expected);

    // A strike touching several of the fighter's colliders, at once or in turn, is one strike.
    h.Seconds(0.6f);
    h.player().OnTriggerEnter(fromEnemy);
    h.player().OnTriggerEnter(fromEnemy);
    h.player().OnTriggerExit(fromEnemy);
    h.player().OnTriggerEnter(fromEnemy);
    EXPECT_EQ(h.player().thuTuAnimationHit, 2);  // one reaction, not three
    h.player().OnTriggerExit(fromEnemy);
    h.player().OnTriggerExit(fromEnemy);
    h.Seconds(0.6f);

    // Their own side's boxes, and volumes of no side, leave them standing.
    h.Strike(h.player(), fromPlayer);
    h.Strike(h.player(), h.Volume("Untagged"));
    h.Strike(h.enemy(), fromEnemy);
    EXPECT_EQ(h.State(h.player()), "Idle");
    EXPECT_EQ(h.State(h.enemy()), "Idle");
}

TEST(Hits, BlockedHitsCostDefenseReducedDamageAndGrowThePushBackToTwelve) {
    FightWorld h{FightKind::Hits};
    Player& p = h.player();
    Enemy& e = h.enemy();
    Collider& box = h.Volume("BoxDamagedEnemy");
    p.animator->SetBool(p.idGaurd, true);
    h.Frames(2);
    ASSERT_EQ(h.State(p), "Gaurd");
    h.stats(p).defense = 70;
    float hp = h.stats(p).currentHP;
    std::vector<int> pushBack;
    for (int i = 0; i < 7; ++i) {
        p.damaged = 100;
        h.Strike(p, box);
        EXPECT_EQ(h.State(p), "Block");
        h.Frames(2);
        hp -= 30;
        EXPECT_FLOAT_EQ(h.stats(p).currentHP, hp) << "blocked hit " << i;
        pushBack.push_back(e.extraForce);
    }
    EXPECT_EQ(pushBack, (std::vector<int>{2, 4, 6, 8, 10, 12, 12}));
    EXPECT_EQ(e.countCombo, 7);  // blocked hits count in the attacker's combo

    // A clean hit out of the block: full damage, the counter left as it is, its push still given.
    p.animator->SetBool(p.idGaurd, false);
    p.damaged = 100;
    e.rigidbody->SetVelocity(Vector3::Zero());
    h.Strike(p, box);
    EXPECT_EQ(h.State(p), "Hit01");
    h.Frames(2);
    EXPECT_FLOAT_EQ(h.stats(p).currentHP, hp - 100);
    EXPECT_EQ(e.extraForce, 12);
    // -200 per unit along the opponent's facing (-x): pushed to +x, 2400 over one 0.02 s step.
    EXPECT_NEAR(e.rigidbody->velocity().x, 2400 * 0.02f / e.rigidbody->mass, 1.0f);
}

TEST(Hits, ManaForBothSidesAndHitStopThenKnockBack) {
    FightWorld h{FightKind::Hits};
    Player& p = h.player();
    Enemy& e = h.enemy();
    p.damaged = 80;
    p.maxTimeHit = 0.1f;
    p.forceHitX = 700;
    e.isInscreaseMana = true;
    h.Strike(p, h.Volume("BoxDamagedEnemy"));
    h.Frames(2);
    EXPECT_FLOAT_EQ(h.stats(p).currentMana, 4);  // a twentieth to the victim
    EXPECT_FLOAT_EQ(h.stats(e).currentMana, 8);  // a tenth to the attacker
    EXPECT_EQ(p.animator->speed, 0);
    EXPECT_EQ(e.animator->speed, 1);
    EXPECT_FLOAT_EQ(h.gm().mainCamera->GetComponent<Camera>()->fieldOfView, 52);
    h.Seconds(0.15f);
    EXPECT_FALSE(p.isStart);
    EXPECT_EQ(p.animator->speed, 1);
    EXPECT_FLOAT_EQ(h.gm().mainCamera->GetComponent<Camera>()->fieldOfView, 55);
    EXPECT_LT(p.rigidbody->velocity().x, 0);  // knocked back away from the opponent at +x

    // Mana stops at the top; a Skill's hits earn its attacker nothing.
    h.stats(p).currentMana = 99;
    e.animator->Play("Skill");
    e.isInscreaseMana = false;
    h.Strike(p, h.Volume("BoxDamagedEnemy"));
    h.Frames(2);
    EXPECT_FLOAT_EQ(h.stats(p).currentMana, 100);
    EXPECT_FLOAT_EQ(h.stats(e).currentMana, 8);
}

TEST(Hits, KnockdownArmedDuringGuardWaitsForTheNextCleanContact) {
    FightWorld h{FightKind::Hits};
    Player& p = h.player();
    Collider& box = h.Volume("BoxDamagedEnemy");
    p.animator->SetBool(p.idGaurd, true);
    h.Frames(2);
    h.enemy().SetKnockdown();
    EXPECT_TRUE(p.isKnockdown);
    EXPECT_FLOAT_EQ(p.forceHitX, 2000);
    EXPECT_FLOAT_EQ(p.damaged, h.stats(h.enemy()).damagedSkillKnockdown);
    h.Strike(p, box);
    EXPECT_EQ(h.State(p), "Block");
    EXPECT_TRUE(p.isKnockdown);

    p.animator->SetBool(p.idGaurd, false);
    h.Seconds(0.6f);
    ASSERT_EQ(h.State(p), "Idle");
    h.Strike(p, box);
    EXPECT_EQ(h.State(p), "Hit Knockdown");
    EXPECT_FALSE(p.isKnockdown);
    EXPECT_FLOAT_EQ(p.forceHitX, 2000);
    EXPECT_FLOAT_EQ(p.maxTimeHit, 0.08f);
}

TEST(Hits, AThrownWeaponReactsAndIsDestroyed) {
    FightWorld h{FightKind::Hits};
    Collider& weapon = h.Volume("ThrowWeaponPlayer");
    Ref<GameObject> weaponObject = &weapon.gameObject();
    h.Strike(h.enemy(), weapon);
    EXPECT_EQ(h.State(h.enemy()), "Hit01");
    h.Frames(1);
    EXPECT_FALSE(weaponObject);
}

TEST(Hits, BothFallingScoresTheRoundOnce) {
    FightWorld h{FightKind::Hits};
    Player& p = h.player();
    Enemy& e = h.enemy();
    p.damaged = 5000;
    e.damaged = 5000;
    h.Strike(p, h.Volume("BoxDamagedEnemy"));
    h.Strike(e, h.Volume("BoxDamagedPlayer"));
    h.Frames(2);  // at least one fixed step
    EXPECT_EQ(h.gm().statusGame, StatusGame::End);
    EXPECT_FALSE(h.gm().isHandleEnd);
    EXPECT_EQ(h.State(p), "Die");
    EXPECT_EQ(h.State(e), "Die");
    int scores = h.world->prefs.GetInt("ScorePlayer") + h.world->prefs.GetInt("ScoreEnemy");
    EXPECT_EQ(scores, 1);
    h.Seconds(3);
    scores = h.world->prefs.GetInt("ScorePlayer") + h.world->prefs.GetInt("ScoreEnemy");
    EXPECT_EQ(scores, 1);
    EXPECT_EQ(h.world->prefs.GetInt("Elo"), 0);  // offline the rating stays
}

TEST(Hits, ResultTitleHalfASecondOfFixedStepsIntoTheSlowMotion) {
    FightWorld h{FightKind::Hits};
    Enemy& e = h.enemy();
    e.damaged = 5000;
    h.Strike(e, h.Volume("BoxDamagedPlayer"));
    int frames = 0;
    while (h.world->time.timeScale != 0.35f && frames < 10) {
        h.Frames(1);
        ++frames;
    }
    ASSERT_FLOAT_EQ(h.world->time.timeScale, 0.35f);
    EXPECT_FLOAT_EQ(h.gm().mainCamera->GetComponent<Camera>()->fieldOfView, 45);
    EXPECT_EQ(h.world->prefs.GetInt("ScorePlayer"), 1);
    int slowFrames = 0;
    while (!h.gm().titleGO->activeSelf() && slowFrames < 200) {
        h.Frames(1);
        ++slowFrames;
    }
    // 25 steps of 0.02 s at a third of the speed: about 1.43 s of frames.
    float seconds = float(slowFrames) / 60.0f;
    EXPECT_GT(seconds, 1.3f);
    EXPECT_LT(seconds, 1.52f);
    EXPECT_GE(e.timeDie, 0.5f);
    EXPECT_EQ(h.gm().titleText->text, "WIN!");
    EXPECT_FLOAT_EQ(h.world->time.timeScale, 1);
    EXPECT_FLOAT_EQ(h.gm().mainCamera->GetComponent<Camera>()->fieldOfView, 55);
}

TEST(Hits, TheWinnerStopsActing) {
    FightWorld h{FightKind::Hits};
    Player& p = h.player();
    p.animator->SetBool(p.idRun, true);
    p.animator->SetBool(p.idAttack2, true);
    h.enemy().damaged = 5000;
    h.Strike(h.enemy(), h.Volume("BoxDamagedPlayer"));
    h.Frames(3);
    EXPECT_FALSE(p.animator->GetBool(p.idRun));
    EXPECT_FALSE(p.animator->GetBool(p.idAttack2));
}

TEST(Hits, HPArrivingAtZeroWithoutAHitStartsTheDeathOnce) {
    FightWorld h{FightKind::Hits};
    Enemy& e = h.enemy();
    h.stats(e).currentHP = 0;
    h.Frames(3);  // one fixed step arms the death, the next runs it
    EXPECT_TRUE(e.isStart);
    EXPECT_FALSE(e.onceTimeIsStart);
    EXPECT_EQ(h.State(e), "Die");
    EXPECT_EQ(h.gm().statusGame, StatusGame::End);
    EXPECT_EQ(h.world->prefs.GetInt("ScorePlayer"), 1);
}

TEST(Hits, TrainingNeverEndsByDamageAndRefillsTheOpponentAfterTheCombo) {
    FightWorld h{FightKind::Hits, "Training"};
    Player& p = h.player();
    Enemy& e = h.enemy();
    p.damaged = 5000;
    h.Strike(p, h.Volume("BoxDamagedEnemy"));
    h.Frames(2);
    EXPECT_FLOAT_EQ(h.stats(p).currentHP, 10);
    EXPECT_NE(h.gm().statusGame, StatusGame::End);

    float full = h.stats(e).maxHP;
    e.damaged = 300;
    h.Strike(e, h.Volume("BoxDamagedPlayer"));
    h.Frames(2);
    EXPECT_FLOAT_EQ(h.stats(e).currentHP, full - 300);
    h.Seconds(1.85f);
    EXPECT_FLOAT_EQ(h.stats(e).currentHP, full - 300);
    h.Seconds(0.2f);
    EXPECT_FLOAT_EQ(h.stats(e).currentHP, full);
    EXPECT_NE(h.gm().statusGame, StatusGame::End);
}

TEST(Hits, DefenseSkillPaysStaggersAndPushesTheOpponent) {
    FightWorld h{FightKind::Hits};
    Player& p = h.player();
    Enemy& e = h.enemy();
    h.stats(e).currentMana = 100;
    e.animator->SetBool(e.idDefenseSkill, true);
    e.HandleDefenseSkill(0);
    EXPECT_FLOAT_EQ(h.stats(e).currentMana, 40);
    EXPECT_FALSE(e.animator->GetBool(e.idDefenseSkill));
    EXPECT_TRUE(p.isEffectDefense);
    h.Frames(2);
    EXPECT_LT(p.rigidbody->velocity().x, 0);  // pushed backwards along its facing (+x)
    h.Frames(3);
    EXPECT_EQ(h.State(p), "Gaurd");
    EXPECT_TRUE(p.animator->GetBool(p.idGaurd));

    e.HandleDefenseSkill(1);
    EXPECT_FALSE(p.isEffectDefense);
    h.Frames(2);
    EXPECT_FALSE(p.animator->GetBool(p.idGaurd));
    EXPECT_FLOAT_EQ(h.world->time.timeScale, 1);
}

TEST(Hits, StaggerEndsByItselfInSkillKnockdownAndGetUp) {
    for (const char* state : {"Skill", "Hit Knockdown", "Get Up"}) {
        FightWorld h{FightKind::Hits};
        Player& p = h.player();
        h.stats(h.enemy()).currentMana = 100;
        h.enemy().HandleDefenseSkill(0);
        h.Frames(2);
        ASSERT_TRUE(p.isEffectDefense);
        p.animator->Play(state);
        h.Frames(2);
        EXPECT_FALSE(p.isEffectDefense) << state;
    }
    // A fighter in its Skill is staggered but not pushed; a fallen one is not staggered at all.
    FightWorld h{FightKind::Hits};
    Player& p = h.player();
    h.stats(h.enemy()).currentMana = 100;
    p.animator->Play("Skill");
    h.enemy().HandleDefenseSkill(0);
    h.Frames(2);
    EXPECT_FLOAT_EQ(p.rigidbody->velocity().x, 0);
    h.stats(p).currentHP = 0;
    h.enemy().HandleDefenseSkill(0);
    EXPECT_FALSE(p.isEffectDefense);
}

}  // namespace
}  // namespace kestrune::test

namespace kestrune::test {
namespace {

// The fixture's listener hears what the engine delivers: the reaction clip's Hit(0) reaches the
// struck fighter once, at its event frame, and nothing reaches the other one.
TEST(Hits, TheReactionClipsEventReachesTheStruckFighterOnce) {
    FightWorld h{FightKind::Hits};
    h.Strike(h.player(), h.Volume("BoxDamagedEnemy"));
    h.Seconds(0.2f);
    EXPECT_EQ(h.notices(h.player()).Count("Hit 0"), 1) << ::testing::PrintToString(h.notices(h.player()).notices);
    EXPECT_EQ(h.notices(h.enemy()).Count("Hit"), 0);
}

}  // namespace
}  // namespace kestrune::test
