// The local fighter's input: the double tap from the on-screen arrows and from the arrow keys (a
// pad's d-pad), the arrows' tints, the guard raised by holding away inside the opponent's guard zone
// and its two ways of ending, and the pad's face buttons pressing the on-screen attack buttons.
#include <vector>

#include "platform/image.h"
#include "platform/internal/event_system.h"
#include "support/fight_world.h"

namespace kestrune::test {
namespace {

// Holds an arrow by its on-screen control or by its key.
struct Arrow {
    FightWorld& f;
    const char* name;  // "Left" / "Right"
    bool byKey;

    void Set(bool down) const {
        if (byKey) {
            f.world->input.QueueKey(std::string(name) == "Left" ? KeyCode::LeftArrow : KeyCode::RightArrow, down);
            return;
        }
        GameObject* o = f.world->Find(name);
        ASSERT_NE(o, nullptr) << name;
        if (down) f.world->events().PointerDown(*o, 0);
        else f.world->events().PointerUp(*o, 0);
    }
    void Tap(int heldFrames, int gapFrames) const {
        Set(true);
        f.Frames(heldFrames);
        Set(false);
        f.Frames(gapFrames);
    }
};

void TapKey(FightWorld& f, KeyCode key) {
    f.world->input.QueueKey(key, true);
    f.Frames(1);
    f.world->input.QueueKey(key, false);
}

TEST(PlayerDoubleTap, EvadesTowardAndStepsBackAway) {
    struct Case {
        const char* arrow;
        bool byKey;
        float enemyX;  // the local fighter stands at -3
        const char* state;
    };
    const Case cases[] = {
        {"Right", false, 3, "Evade"}, {"Right", false, -6, "Step Back"}, {"Left", false, 3, "Step Back"},
        {"Left", false, -6, "Evade"}, {"Right", true, 3, "Evade"},       {"Left", true, 3, "Step Back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arrow) + (c.byKey ? " key" : " arrow") + " opponent at " +
                     std::to_string(int(c.enemyX)));
        FightWorld f{FightKind::Local};
        f.PlaceEnemy(c.enemyX);
        f.Frames(3);  // sides measured, facing settled
        Arrow arrow{f, c.arrow, c.byKey};
        arrow.Tap(3, 3);
        EXPECT_NE(f.State(), c.state);
        arrow.Set(true);
        f.Frames(1);
        EXPECT_EQ(f.State(), c.state);
    }
}

TEST(PlayerDoubleTap, FirstPressHeldTooLongIsForgotten) {
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "key" : "arrow");
        FightWorld f{FightKind::Local};
        Arrow arrow{f, "Right", byKey};
        arrow.Tap(20, 2);  // 0.33 s
        arrow.Set(true);
        f.Frames(1);
        EXPECT_FALSE(f.Param("Evade"));
        EXPECT_NE(f.State(), "Evade");
        // The gap between two short presses has no limit.
        arrow.Tap(2, 90);
        arrow.Set(true);
        f.Frames(1);
        EXPECT_EQ(f.State(), "Evade");
    }
}

// A flick of an arrow (pressed and let go between two frames, as at a low frame rate or on a
// quick d-pad) counts as held for one frame: it starts a step and counts as a tap.
TEST(PlayerArrows, PressAndReleaseBetweenTwoFramesCountsAsOneFrameHeld) {
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "key" : "arrow");
        FightWorld f{FightKind::Local};
        f.Frames(3);
        Arrow arrow{f, "Right", byKey};
        arrow.Set(true);
        arrow.Set(false);
        f.Frames(1);
        EXPECT_TRUE(f.Param("Run")) << "one frame of running toward the opponent";
        f.Frames(1);
        EXPECT_FALSE(f.Param("Run")) << "and let go on the next";
        f.Frames(2);
        arrow.Set(true);
        arrow.Set(false);
        f.Frames(1);
        EXPECT_EQ(f.State(), "Evade") << "two flicks are a double tap";
    }
}

TEST(PlayerArrows, TintFollowsThePress) {
    FightWorld f{FightKind::Local};
    GameObject* right = f.world->Find("Right");
    GameObject* up = f.world->Find("Up");
    ASSERT_NE(right, nullptr);
    ASSERT_NE(up, nullptr);
    f.world->events().PointerDown(*right, 0);
    EXPECT_TRUE(f.player().isPressRight);
    EXPECT_FLOAT_EQ(right->GetComponent<Image>()->color.a, 1);
    f.world->events().PointerUp(*right, 0);
    EXPECT_FALSE(f.player().isPressRight);
    EXPECT_FLOAT_EQ(right->GetComponent<Image>()->color.a, 215.0f / 255.0f);
    f.player().OnPointerDownDelegateButtonUp1();
    EXPECT_TRUE(f.player().isPressUp);
    EXPECT_FLOAT_EQ(up->GetComponent<Image>()->color.a, 1);
    f.player().OnPointerDownDelegateButtonUp2();
    EXPECT_FLOAT_EQ(up->GetComponent<Image>()->color.a, 125.0f / 255.0f);
}

TEST(PlayerGuard, HoldingAwayInTheGuardZoneGuardsUntilTheZoneCloses) {
    FightWorld f{FightKind::Local};
    f.PlaceEnemy(-1);  // its guard zone reaches over the local fighter at -3
    f.Frames(2);
    f.enemy().boxDefender->SetActive(true);
    f.Frames(2);
    ASSERT_TRUE(f.player().isCanGaurd);
    Arrow away{f, "Left", false};
    away.Set(true);
    f.Frames(2);
    EXPECT_TRUE(f.Param("Gaurd"));
    EXPECT_FALSE(f.Param("Walk Back"));
    EXPECT_EQ(f.State(), "Gaurd");
    f.Frames(90);
    EXPECT_TRUE(f.Param("Gaurd")) << "a threat keeps the guard up";

    f.enemy().boxDefender->SetActive(false);
    f.Frames(1);
    EXPECT_FALSE(f.Param("Gaurd"));
    EXPECT_FALSE(f.player().isCanGaurd);
}

TEST(PlayerGuard, GuardWithoutThreatEndsAfterOneSecond) {
    FightWorld f{FightKind::Local};
    f.SetParam("Gaurd", true);
    f.Frames(1);
    ASSERT_EQ(f.State(), "Gaurd");
    f.Frames(55);
    EXPECT_TRUE(f.Param("Gaurd"));
    f.Frames(10);
    EXPECT_FALSE(f.Param("Gaurd"));
    EXPECT_EQ(f.player().timeGaurdGetup, 0);
}

TEST(PlayerGuard, HoldingAwayWhileKnockedDownGuards) {
    FightWorld f{FightKind::Local};
    f.PlayerAnimator().Play("Hit Knockdown");
    Arrow away{f, "Left", false};
    away.Set(true);
    f.Frames(1);
    EXPECT_TRUE(f.Param("Gaurd"));
}

// While the opening camera move runs, and once the match is at End, no input acts: the fighter
// stays on its mark in Idle whatever is pressed.
TEST(PlayerGates, NothingActsDuringTheOpeningOrAfterTheEnd) {
    struct Case {
        const char* what;
        void (*press)(FightWorld&);
    };
    const Case cases[] = {
        {"double tap of the on-screen arrow",
         [](FightWorld& f) {
             Arrow right{f, "Right", false};
             right.Tap(2, 2);
             right.Tap(2, 2);
         }},
        {"double tap of the arrow key",
         [](FightWorld& f) {
             Arrow right{f, "Right", true};
             right.Tap(2, 2);
             right.Tap(2, 2);
         }},
        {"held arrow",
         [](FightWorld& f) {
             Arrow{f, "Right", false}.Tap(30, 1);
         }},
        {"held key D",
         [](FightWorld& f) {
             f.world->input.QueueKey(KeyCode::D, true);
             f.Frames(30);
             f.world->input.QueueKey(KeyCode::D, false);
         }},
        {"keys E, Q, H and M",
         [](FightWorld& f) {
             for (KeyCode k : {KeyCode::E, KeyCode::Q, KeyCode::H, KeyCode::M}) TapKey(f, k);
         }},
        {"pad A and COMBO 1",
         [](FightWorld& f) {
             TapKey(f, KeyCode::PadA);
             if (GameObject* combo1 = f.world->Find("Combo1")) f.world->events().Click(*combo1);
         }},
    };
    for (bool atEnd : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (atEnd ? " after the end" : " during the opening"));
            FightWorld f{FightKind::Local, "VersusComputer", !atEnd};
            f.Stats().currentMana = f.Stats().maxMana;
            if (atEnd) f.gm().statusGame = StatusGame::End;
            f.Frames(2);
            float mark = f.player().transform().position().x;
            c.press(f);
            f.Frames(5);
            EXPECT_EQ(f.State(), "Idle");
            EXPECT_FLOAT_EQ(f.player().transform().position().x, mark);
            for (const char* p : {"Evade", "Step Back", "Run", "Attack1", "Skill"}) EXPECT_FALSE(f.Param(p)) << p;
        }
    }
}

TEST(PlayerPad, FaceButtonsAndLeftShoulderPressTheOnScreenButtons) {
    struct Case {
        KeyCode pad;
        std::vector<int> from0;
        float mana;
        const char* request;
    };
    const Case cases[] = {
        {KeyCode::PadA, {1}, 0, "Attack1"},
        {KeyCode::PadB, {5}, 0, "Attack5"},
        {KeyCode::PadX, {9}, 0, "Attack9"},
        {KeyCode::PadY, {10}, 100, "Skill"},
        {KeyCode::PadLeftShoulder, {}, 50, "DefenseSkill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        FightWorld f{FightKind::Local};
        f.Combos().from0 = c.from0;
        f.Stats().currentMana = c.mana;
        f.Frames(1);  // the HUD shows the skill buttons the mana pays for
        TapKey(f, c.pad);
        EXPECT_TRUE(f.Param(c.request));
    }
}

TEST(PlayerPad, HiddenButtonIgnoresThePadAndKeysKeepTheirOwnMeaning) {
    FightWorld f{FightKind::Local};
    f.Combos().from0 = {1, 2, 10};
    f.Stats().currentMana = 20;
    f.Frames(1);
    TapKey(f, KeyCode::PadY);
    EXPECT_FALSE(f.Param("Skill")) << "the skill button is hidden below full mana";
    TapKey(f, KeyCode::J);
    EXPECT_TRUE(f.Param("Attack2"));
    EXPECT_FALSE(f.Param("Attack1")) << "key J is Attack2's key, not the combo button";
}

}  // namespace
}  // namespace kestrune::test
