// Every control a player sees on the front-end screens can be reached with the mouse: a pointer at
// the middle of each usable button, slider or pressable arrow of the screen (or of the panel on top) lands on it,
// not on a picture, label or panel drawn over it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/internal/event_system.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/pointer_handlers.h"
#include "platform/rect_transform.h"
#include "platform/slider.h"
#include "platform/world.h"
#include "state/pref_keys.h"
#include "support/pointer_reach.h"
#include "support/shipped_content.h"

namespace kestrune::test {
namespace {

// Opens front-end screens and the fight, brings up their panels and asks Unreachable which
// controls a pointer cannot hit; an empty answer is a pass. This helper owns one world and drives
// it by stepping frames and clicking named objects. A null panel checks the screen as it stands, a
// given one limits the check to that panel. The world is declared before the reference to it,
// because members are initialised in that order.
struct Screen {
    std::unique_ptr<World> world = ShippedGameWorld();
    World& w = *world;
    void Seconds(float s) {
        // The fraction of a frame is cut off: 0.05 s gives 3 frames and 2.2 s gives 132.
        for (int i = 0; i < int(s * 60); ++i) w.Step(1.0f / 60);
    }
    void Click(const char* name) {
        // A fatal assertion in a helper leaves only the helper, so the test itself goes on after a
        // missing object.
        GameObject* o = w.Find(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_TRUE(w.events().Click(*o)) << name;
        Seconds(0.05f);
    }
    GameObject* Panel(const char* name) { return w.FindIncludingInactive(name); }
};

TEST(PointerReach, TheMenuAndItsPanels) {
    ASSERT_TRUE(Shipped());
    Screen s;
    s.w.LoadScene("Menu");
    s.Seconds(2.2f);
    EXPECT_EQ(Unreachable(s.w, nullptr), "");
    s.Click("ButtonSetting");
    for (const char* tab : {"Tab0", "Tab1", "Tab2"}) {
        s.Click(tab);
        EXPECT_EQ(Unreachable(s.w, s.Panel("PanelSetting")), "") << tab;
    }
    s.Click("ButtonCloseSetting");
    for (const char* open : {"ButtonEnterName", "ButtonMoreGames", "ButtonExit"}) {
        s.Click(open);
        const char* panel = std::string(open) == "ButtonEnterName"   ? "PanelEnterName"
                            : std::string(open) == "ButtonMoreGames" ? "PanelMoreGames"
                                                                     : "PanelExitGame";
        EXPECT_EQ(Unreachable(s.w, s.Panel(panel)), "") << panel;
        // Closed directly, so the panel does not cover the button that opens the next one.
        s.Panel(panel)->SetActive(false);
    }
    // Shown by hand, as no button of this test leads to it.
    s.Panel("PanelRateGame")->SetActive(true);
    EXPECT_EQ(Unreachable(s.w, s.Panel("PanelRateGame")), "");
}

TEST(PointerReach, CharacterSelectInEveryTurnTheLadderAndVictory) {
    ASSERT_TRUE(Shipped());
    for (const char* mode : {pref::kModeArcade, pref::kModeMultiplayer, pref::kModeVersusComputer}) {
        SCOPED_TRACE(mode);
        Screen s;
        s.w.prefs.SetString(pref::kModeGame, mode);
        s.w.LoadScene("CharacterSelect");
        s.Seconds(2.2f);
        EXPECT_EQ(Unreachable(s.w, nullptr), "");
        // Only this mode goes on to the opponent's turn and the level panel; the other two are
        // checked on the first view alone.
        if (std::string(mode) != pref::kModeVersusComputer) continue;
        s.Click("ButtonConfirm");
        EXPECT_EQ(Unreachable(s.w, nullptr), "") << "opponent's turn";
        // The second confirmation ends the opponent's turn and brings up the level panel, so the
        // two clicks cannot be merged.
        s.Click("ButtonConfirm");
        EXPECT_EQ(Unreachable(s.w, s.Panel("PanelLevelEnemy")), "");
    }
    for (const char* scene : {"ReadyGame", "Victory"}) {
        Screen s;
        s.w.prefs.SetString(pref::kModeGame, pref::kModeArcade);
        s.w.LoadScene(scene);
        s.Seconds(2.2f);
        EXPECT_EQ(Unreachable(s.w, nullptr), "") << scene;
    }
}

TEST(PointerReach, TheFightsPauseSettingsAndMoveList) {
    ASSERT_TRUE(Shipped());
    Screen s;
    s.w.prefs.SetString(pref::kModeGame, pref::kModeVersusComputer);
    s.w.prefs.SetInt(pref::kLevelAI, 1);
    s.w.LoadScene("Gameplay");
    // Long enough to pass the opening announcements, which end in "FIGHT!!!" after about 4.1 s.
    s.Seconds(5);
    EXPECT_EQ(Unreachable(s.w, nullptr), "") << "the fight";
    s.w.input.QueueKey(KeyCode::Escape, true);
    s.Seconds(0.05f);
    s.w.input.QueueKey(KeyCode::Escape, false);
    s.Seconds(0.05f);
    GameObject* pause = s.Panel("PanelExitGame");
    ASSERT_TRUE(pause && pause->activeInHierarchy());
    EXPECT_EQ(Unreachable(s.w, pause), "");
    s.Click("ButtonSetting");
    for (const char* tab : {"Tab0", "Tab1", "Tab2"}) {
        s.Click(tab);
        EXPECT_EQ(Unreachable(s.w, s.Panel("PanelSetting")), "") << tab;
    }
    s.Click("ButtonCloseSetting");
    // Clicked from the pause panel again, which is why the settings are closed first.
    s.Click("ButtonMoveList");
    EXPECT_EQ(Unreachable(s.w, s.Panel("CommandListPanel")), "") << "move list";
}

}  // namespace
}  // namespace kestrune::test
