// The local fighter's action state machine: the opponent record of every attacking state, the
// follow-up pruning, the use counters and the refusals of PressAttack and the attack keys, the
// Skill's cost and list, the opening and end gates, the Training mana bar and the online parameter
// mirror's change detection.
#include <string>
#include <utility>
#include <vector>

#include "platform/audio_source.h"
#include "platform/button.h"
#include "platform/internal/event_system.h"
#include "platform/rect_transform.h"
#include "support/fight_world.h"

namespace kestrune::test {
namespace {

// Looks the button up even when it is hidden, so a hidden button does not fail here. The ASSERT
// returns from this helper only, not from the calling test, so a missing button is reported and
// the test carries on without the click.
void Click(FightWorld& f, const char* button) {
    GameObject* o = f.world->FindIncludingInactive(button);
    ASSERT_NE(o, nullptr) << button;
    f.world->events().Click(*o);
}

// Steps one frame with the key down and leaves the release queued. The caller's next frame
// delivers that release, so what is checked right after a tap is the state with the key still held
// as far as the fighter knows.
void TapKey(FightWorld& f, KeyCode key) {
    f.world->input.QueueKey(key, true);
    f.Frames(1);
    f.world->input.QueueKey(key, false);
}

TEST(PlayerRecord, EachAttackingStateWritesItsHitValuesIntoTheOpponent) {
    struct Case {
        const char* state;
        KnockdownAtAttack knockdownAt;
        int thuTuAttack;
        float forceHitX;  // 1: left as it was
        float damaged;
        float maxTimeHit;
        bool knockdownCleared;
        bool closesWindows;
    };
    // Attack8 and Attack7 appear twice because knockdownAtAttack decides which of them knocks
    // down. The chosen one leaves the opponent's push and knockdown flag alone and sets 0.05 s,
    // while the other gets the ordinary record: with Attack7 chosen, Attack8 writes 800, 80 and
    // 0.15 s. Attack4 behaves like a knockdown attack in this respect. Attack10 shares order
    // number 9 with Attack9 but writes its own damage and push.
    const Case cases[] = {
        {"Attack1", KnockdownAtAttack::Attack8, 1, 100, 10, 0.15f, true, false},
        {"Attack2", KnockdownAtAttack::Attack8, 2, 200, 20, 0.15f, true, true},
        {"Attack3", KnockdownAtAttack::Attack8, 3, 300, 30, 0.15f, true, false},
        {"Attack4", KnockdownAtAttack::Attack8, 4, 1, 40, 0.05f, false, false},
        {"Attack5", KnockdownAtAttack::Attack8, 5, 500, 50, 0.15f, true, false},
        {"Attack6", KnockdownAtAttack::Attack8, 6, 600, 60, 0.15f, true, true},
        {"Attack7", KnockdownAtAttack::Attack8, 7, 700, 70, 0.15f, true, false},
        {"Attack8", KnockdownAtAttack::Attack8, 8, 1, 80, 0.05f, false, true},
        {"Attack7", KnockdownAtAttack::Attack7, 7, 1, 70, 0.05f, false, false},
        {"Attack8", KnockdownAtAttack::Attack7, 8, 800, 80, 0.15f, true, true},
        {"Attack9", KnockdownAtAttack::Attack8, 9, 900, 90, 0.15f, true, false},
        {"Attack10", KnockdownAtAttack::Attack8, 9, 1000, 100, 0.15f, true, false},
        {"Skill", KnockdownAtAttack::Attack8, 10, 35, 3, 0.05f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + (c.knockdownAt == KnockdownAtAttack::Attack7 ? " (knockdown 7)" : ""));
        FightWorld f{FightKind::Local};
        StatusCharacter& s = f.Stats();
        // Each attack gets its own damage and push, 30 and 300 for Attack3 for example, so a state
        // that read a neighbour's values would fail its row.
        for (int n = 1; n <= 10; ++n) {
            *s.DamagedAttack(n) = 10.0f * float(n);
            *s.ForceHitAttack(n) = 100.0f * float(n);
        }
        s.forceHitSkill = 35;
        s.damagedSkillNormal = 3;
        f.player().knockdownAtAttack = c.knockdownAt;
        f.player().isAllowStartRun = f.player().isAllowStartWalkBack = true;
        // Starting values that show whether a write happened: a push of 1 equals no attack's push,
        // 9 equals no expected hit time, and the knockdown flag starts set so that clearing it is
        // visible.
        f.enemy().forceHitX = 1;
        f.enemy().maxTimeHit = 9;
        f.enemy().isKnockdown = true;
        f.PlayerAnimator().Play(c.state);
        f.Frames(1);
        EXPECT_EQ(f.player().thuTuAttack, c.thuTuAttack);
        EXPECT_FLOAT_EQ(f.enemy().forceHitX, c.forceHitX);
        EXPECT_FLOAT_EQ(f.enemy().damaged, c.damaged);
        EXPECT_FLOAT_EQ(f.enemy().maxTimeHit, c.maxTimeHit);
        EXPECT_EQ(f.enemy().isKnockdown, !c.knockdownCleared);
        EXPECT_EQ(f.player().isAllowStartRun, !c.closesWindows);
        EXPECT_EQ(f.player().isAllowStartWalkBack, !c.closesWindows);
    }
}

// Ten frames in the Skill take mana from 250 to 150, so the cost belongs to entering the state and
// not to each frame. from0 offers 1, 5, 9 and 10 on purpose: if that list stayed in force during
// the Skill, the presses below would be taken.
TEST(PlayerRecord, SkillPaysAHundredOncePerEntryAndTakesNoListedRequest) {
    FightWorld f{FightKind::Local};
    f.Stats().maxMana = 300;
    f.Stats().currentMana = 250;
    f.Combos().from0 = {1, 5, 9, 10};
    f.PlayerAnimator().Play("Skill");
    f.Frames(10);
    EXPECT_FLOAT_EQ(f.Stats().currentMana, 150);
    EXPECT_EQ(f.player().thuTuAttack, 10);
    EXPECT_FALSE(f.player().isInscreaseMana);

    // No follow-up list while the Skill runs: buttons and keys of attacks do nothing.
    for (int type = 0; type <= 3; ++type) f.player().PressAttack(type);
    TapKey(f, KeyCode::H);
    for (const char* p : {"Attack1", "Attack5", "Attack9", "Skill"}) EXPECT_FALSE(f.Param(p)) << p;
    // The defense skill is still taken.
    f.player().PressAttack(4);
    EXPECT_TRUE(f.Param("DefenseSkill"));
    // Taken back by hand so that this request does not carry over into the second entry.
    f.SetParam("DefenseSkill", false);

    // A frame of Idle makes the next Play a new entry, which pays again: 150 - 100 = 50.
    f.PlayerAnimator().Play("Idle");
    f.Frames(1);
    f.PlayerAnimator().Play("Skill");
    f.Frames(3);
    EXPECT_FLOAT_EQ(f.Stats().currentMana, 50) << "a second entry pays again";
}

// The two ways to ask for the Skill follow different rules. The on-screen button consults the
// follow-up list in force, here from0, and is refused without a 10 in it; the M key and the pad's
// right shoulder start the Skill either way.
TEST(PlayerRecord, SkillButtonNeedsTenInTheListWhileKeyMIgnoresIt) {
    for (bool listed : {false, true}) {
        for (KeyCode key : {KeyCode::M, KeyCode::PadRightShoulder}) {
            SCOPED_TRACE(std::string(listed ? "from0 holds 10, " : "from0 holds no 10, ") + KeyName(key));
            FightWorld f{FightKind::Local};
            f.Combos().from0 = listed ? std::vector<int>{1, 10} : std::vector<int>{1};
            f.Stats().currentMana = f.Stats().maxMana;
            f.Frames(1);  // the HUD shows the skill button at full mana
            Click(f, "AttackSkill");
            EXPECT_EQ(f.Param("Skill"), listed);
            // Drops what the click may have requested, so the Skill state seen below comes from
            // the key alone.
            f.SetParam("Skill", false);
            TapKey(f, key);
            EXPECT_EQ(f.State(), "Skill");
        }
    }
}

// The attack prunes once its clock passes a limit lying between 5 frames (0.083 s) and 8 frames
// (0.133 s). Its own request goes, so it does not repeat, and so does Attack5, which from1 does
// not list; Attack2 is listed and survives to be the next move.
TEST(PlayerChain, PruningKeepsTheFollowUpAndDropsTheAttacksOwnRequest) {
    FightWorld f{FightKind::Local};
    f.Combos().from1 = {2};
    f.SetParam("Attack1", true);
    f.SetParam("Attack2", true);
    f.SetParam("Attack5", true);  // asked before the chain began, not allowed after Attack1
    f.PlayerAnimator().Play("Attack1");
    f.Frames(5);  // 0.083 s
    EXPECT_TRUE(f.Param("Attack1"));
    EXPECT_TRUE(f.Param("Attack5"));
    f.Frames(3);  // 0.133 s
    EXPECT_FALSE(f.Param("Attack1"));
    EXPECT_FALSE(f.Param("Attack5"));
    EXPECT_TRUE(f.Param("Attack2"));
    float stopped = f.player().timeAttack1;
    f.Frames(3);
    EXPECT_EQ(f.player().timeAttack1, stopped) << "the clock stops with the attack's own request";
}

// Play enters Attack3 without its request being set, and the clock runs only while that request is
// set. So timeAttack3 stays 0 and Attack5 outlives 30 frames (0.5 s), although the empty from3
// would not allow it. The use counter does not depend on the request: the entry still counts as 1.
TEST(PlayerChain, AttackReachedWithItsRequestClearedIsNeverPruned) {
    FightWorld f{FightKind::Local};
    f.Combos().from3 = {};
    f.SetParam("Attack5", true);
    f.PlayerAnimator().Play("Attack3");
    f.Frames(30);
    EXPECT_TRUE(f.Param("Attack5"));
    EXPECT_EQ(f.player().timeAttack3, 0);
    EXPECT_EQ(f.player().countAttack3, 1);
}

// Uses are counted when the state is entered, not when the button is pressed. After one entry into
// Attack1 another request is accepted; after the second entry countAttack1 is 2 and both the
// button and key H are refused, even though from2 lists 1. Idle sets the counter back to 0 and the
// same press works again.
TEST(PlayerChain, ThirdRequestOfAnAttackIsRefusedUntilIdle) {
    FightWorld f{FightKind::Local};
    f.Combos().from0 = {1};
    f.Combos().from2 = {1};
    auto enter = [&](const char* state) {
        f.PlayerAnimator().Play(state);
        f.Frames(1);
    };
    enter("Attack1");
    enter("Attack2");
    f.player().PressAttack(0);
    EXPECT_TRUE(f.Param("Attack1")) << "a second use in the chain is allowed";
    // The accepted request is withdrawn so that the later checks for false can fail only if a new
    // press was taken.
    f.SetParam("Attack1", false);
    enter("Attack1");
    enter("Attack2");
    EXPECT_EQ(f.player().countAttack1, 2);
    f.player().PressAttack(0);
    EXPECT_FALSE(f.Param("Attack1"));
    TapKey(f, KeyCode::H);
    EXPECT_FALSE(f.Param("Attack1"));

    enter("Idle");
    EXPECT_EQ(f.player().countAttack1, 0);
    enter("Attack2");
    f.player().PressAttack(0);
    EXPECT_TRUE(f.Param("Attack1"));
}

TEST(PlayerChain, ClicksWalkTheFollowUpLists) {
    FightWorld f{FightKind::Local};
    f.Combos().from0 = {1};
    f.Combos().from1 = {2};
    // The click sets the request at once, with no frame in between. The move itself and the next
    // list need frames, so a second click made right away would still be judged by from0.
    Click(f, "Combo1");
    EXPECT_TRUE(f.Param("Attack1"));
    f.Frames(2);  // the state machine enters Attack1, then the step puts from1 in force
    ASSERT_EQ(f.State(), "Attack1");
    ASSERT_EQ(f.player().thuTuAttack, 1);
    Click(f, "Combo1");
    EXPECT_TRUE(f.Param("Attack2"));
    // "Attack1" and "Attack2" both still set: nothing more is taken.
    f.Combos().from1 = {2, 3};
    Click(f, "Combo1");
    EXPECT_FALSE(f.Param("Attack3"));
    EXPECT_TRUE(f.Param("Attack1"));
    EXPECT_TRUE(f.Param("Attack2"));
}

// The limit looks at the requests already set, whichever list they came from: Attack2 is not in
// from0 and still counts as one of the two. from0 lists an attack for each pressed type, so the
// list is not what refuses them.
TEST(PlayerChain, TwoRequestsSetRefuseEveryFurtherRequest) {
    FightWorld f{FightKind::Local};
    f.Combos().from0 = {1, 3, 5, 9};
    f.SetParam("Attack1", true);
    f.SetParam("Attack2", true);
    for (int type = 0; type <= 2; ++type) f.player().PressAttack(type);
    EXPECT_TRUE(f.Param("Attack1")) << "a toggle would have cleared it";
    EXPECT_FALSE(f.Param("Attack3"));
    EXPECT_FALSE(f.Param("Attack5"));
    EXPECT_FALSE(f.Param("Attack9"));
    TapKey(f, KeyCode::K);
    EXPECT_FALSE(f.Param("Attack3"));
}

TEST(PlayerChain, IdleClearsLeftoverRequestsOnce) {
    FightWorld f{FightKind::Local};
    // Passing through an attack first gives countAttack4 something to clear and makes the
    // following Play a real entry into Idle.
    f.PlayerAnimator().Play("Attack4");
    f.Frames(1);
    f.SetParam("Attack7", true);
    f.SetParam("Skill", true);
    f.PlayerAnimator().Play("Idle");
    f.Frames(1);
    EXPECT_FALSE(f.Param("Attack7"));
    EXPECT_FALSE(f.Param("Skill"));
    EXPECT_EQ(f.player().countAttack4, 0);
    // Were the clean-up run on each Idle frame, an attack asked for while standing could be wiped
    // before it started.
    f.SetParam("Attack7", true);
    f.Frames(1);
    EXPECT_TRUE(f.Param("Attack7")) << "the clean-up runs on the first Idle frame only";
}

TEST(PlayerGates, OpeningMoveAndMatchEndIgnoreClicks) {
    FightWorld f{FightKind::Local, "VersusComputer", true};
    f.Combos().from0 = {1};
    f.Frames(1);
    EXPECT_FALSE(f.gm().buttonPanelGO->activeSelf()) << "the panel waits for the opening";
    // Calling PressAttack directly bypasses the hidden panel, so this checks the method's own
    // refusal and not just that the button cannot be clicked.
    f.player().PressAttack(0);
    EXPECT_FALSE(f.Param("Attack1"));

    f.ReleaseOpening();
    f.Frames(1);
    EXPECT_TRUE(f.gm().buttonPanelGO->activeSelf());
    f.gm().statusGame = StatusGame::End;
    f.player().PressAttack(0);
    EXPECT_FALSE(f.Param("Attack1"));

    // No frame is stepped between these changes, so the match status is read at the moment of the
    // press. The accepted press also proves that the list and fighter were ready and only the gate
    // had refused.
    f.gm().statusGame = StatusGame::Playing;
    f.player().PressAttack(0);
    EXPECT_TRUE(f.Param("Attack1"));
}

// The bar is 360 wide at full mana, so 10 of 100 gives 36. In Training a single frame refills the
// mana to 100, which also brings up both skill buttons; in the other mode 10 mana leaves both
// hidden.
TEST(PlayerHud, TrainingKeepsTheManaBarFull) {
    for (const char* mode : {"Training", "VersusComputer"}) {
        SCOPED_TRACE(mode);
        FightWorld f{FightKind::Local, mode};
        bool training = std::string(mode) == "Training";
        f.Stats().currentMana = 10;
        f.Frames(1);
        EXPECT_FLOAT_EQ(f.Stats().currentMana, training ? 100 : 10);
        EXPECT_FLOAT_EQ(f.gm().manaBarPlayer->sizeDelta.x, training ? 360 : 36);
        EXPECT_EQ(f.gm().attackSkill->gameObject().activeSelf(), training);
        EXPECT_EQ(f.gm().defenseSkill->gameObject().activeSelf(), training);
    }
}

// The trailing bar waits for the opponent's combo on this fighter to end; the second skill icon
// moves to the side away from the opponent; the footsteps sound while the Run state plays.
TEST(PlayerHud, TrailingBarSkillIconAndFootsteps) {
    FightWorld f{FightKind::Local};
    GameManager& gm = f.gm();
    f.world->prefs.SetFloat("EffectSoundVolume", 0.6f);
    f.Stats().maxHP = 1000;
    f.Stats().currentHP = 500;
    // With a combo still counted, only the front bar follows the health: 500 of 1000 is half of
    // 890, or 445, while the trailing bar stays at 890. It drops to 445 on the first frame after
    // the count returns to 0.
    f.enemy().countCombo = 3;
    f.Frames(1);
    EXPECT_FLOAT_EQ(gm.hpBarPlayer->sizeDelta.x, 445);
    EXPECT_FLOAT_EQ(gm.damagedBarPlayer->sizeDelta.x, 890);
    f.enemy().countCombo = 0;
    f.Frames(1);
    EXPECT_FLOAT_EQ(gm.damagedBarPlayer->sizeDelta.x, 445);

    RectTransform& icon = *gm.iconSkill2->GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(icon.anchoredPosition.x, -100);
    f.PlaceEnemy(-6);
    f.Frames(3);
    EXPECT_FLOAT_EQ(icon.anchoredPosition.x, 100);
    // Puts the opponent back on the right, so that holding D moves toward it and gives Run.
    f.PlaceEnemy(3);

    f.world->input.QueueKey(KeyCode::D, true);
    f.Frames(3);
    ASSERT_EQ(f.State(), "Run");
    EXPECT_FLOAT_EQ(gm.runningSoundPlayer->volume, 0.6f);
    f.world->input.QueueKey(KeyCode::D, false);
    f.Seconds(1);
    EXPECT_FLOAT_EQ(gm.runningSoundPlayer->volume, 0);
}

// One-shot requests end on their own: "Skill" 0.1 s into the Skill, "Evade" and "Step Back" 0.2 s
// into their states, so the move does not start again when it ends.
TEST(PlayerRecord, OneShotRequestsClearThemselves) {
    struct Case {
        KeyCode key;
        const char* name;
        float life;
    };
    for (const Case& c : {Case{KeyCode::E, "Evade", 0.2f}, Case{KeyCode::Q, "Step Back", 0.2f},
                          Case{KeyCode::M, "Skill", 0.1f}}) {
        SCOPED_TRACE(c.name);
        FightWorld f{FightKind::Local};
        f.Stats().currentMana = f.Stats().maxMana;
        TapKey(f, c.key);
        f.Frames(1);
        ASSERT_EQ(f.State(), c.name);
        // The two checks bracket the limit by 0.05 s on each side, give or take the frames already
        // spent entering the state: for Evade the request is still set near 0.15 s and gone near
        // 0.25 s.
        f.Seconds(c.life - 0.05f);
        EXPECT_TRUE(f.Param(c.name));
        f.Seconds(0.1f);
        EXPECT_FALSE(f.Param(c.name));
        // Long enough for the move to finish; a request still set by then would have started it
        // again instead of leaving the fighter in Idle.
        f.Seconds(1.5f);
        EXPECT_EQ(f.State(), "Idle");
    }
}

// Sending needs a room (tests/online covers what travels); outside one nothing counts as sent, so
// the first change is not lost when the room comes.
TEST(PlayerMirror, NothingCountsAsSentOutsideARoom) {
    FightWorld f{FightKind::Local};
    // Both parameters are raised because the remembered values start at false; a parameter left
    // false would match them whether or not anything had been recorded.
    f.SetParam("Gaurd", true);
    f.SetParam("Run", true);
    f.player().MirrorParameters();
    EXPECT_FALSE(f.player().tempBoolAnimator1);
    EXPECT_FALSE(f.player().tempBoolAnimator15);
}

}  // namespace
}  // namespace kestrune::test
