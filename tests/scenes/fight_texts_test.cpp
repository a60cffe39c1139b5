// The fight scene's own interface texts in the chosen language: the HUD's labels and buttons, the
// pause panel, the move list, the Training overlay and the name labels, and the exit panel of the
// screens around the fights. A text of the lists left in English under Chinese is a label that
// never asked the lists.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/interface_texts.h"
#include "frontend/setup_localize.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/text.h"
#include "platform/world.h"
#include "state/pref_keys.h"
#include "state/settings_keys.h"
#include "support/shipped_content.h"

namespace kestrune::test {
namespace {

// Loads shipped scenes with the language preference set and compares the labels on screen with the
// Chinese and English text lists. The tests write their preferences into a fresh world, load a
// scene and step a few frames before reading, so that the labels exist. Later language switches in
// the middle tests write the preference and call RefreshLocalizedLabels, with no step before the
// next read; the last test clicks the real buttons instead. Two kinds of check work together:
// exact texts at known places, and a sweep over gathered labels for words of the wrong language.
void CollectTexts(GameObject& o, std::vector<Text*>& out) {
    if (Text* t = o.GetComponent<Text>()) out.push_back(t);
    for (GameObject* c : o.children()) CollectTexts(*c, out);
}

// Lists labels root by root, a parent before its children, without looking at whether they are
// shown; a caller that wants visible ones must filter.
std::vector<Text*> SceneTexts(World& w) {
    std::vector<Text*> out;
    for (GameObject* root : w.RootObjects()) CollectTexts(*root, out);
    return out;
}

// A missing root, child or Text component gives a placeholder naming the path, so the comparison
// fails with a readable message and nothing null is dereferenced.
std::string TextAt(World& w, const char* root, const char* path) {
    GameObject* o = w.Find(root);
    // Takes one child name off the front per pass: "ButtonPanel/Combo1/Label" leaves
    // "Combo1/Label", then "Label", then nothing. Without a slash, substr(0, npos) is the whole
    // remainder. A child that is not found also ends the loop.
    for (std::string rest = path; o && !rest.empty();) {
        size_t slash = rest.find('/');
        o = o->FindChild(rest.substr(0, slash));
        rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
    }
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : "<no label at " + std::string(root) + "/" + path + ">";
}

// English texts of the lists whose Chinese differs: under Chinese none of them may show.
std::set<std::string> EnglishOnly() {
    std::set<std::string> out;
    // The two lists are paired by position, so the Chinese one must be at least as long. Texts
    // spelled alike in both are left out, because seeing one under Chinese proves nothing.
    for (size_t i = 0; i < EnglishTexts().size(); ++i)
        if (EnglishTexts()[i] != ChineseTexts()[i]) out.insert(EnglishTexts()[i]);
    return out;
}

// The number behind a TextId is its position in the lists, so the order of the enumeration and of
// the texts must stay in step.
std::string Zh(TextId id) { return ChineseTexts()[size_t(id)]; }

TEST(FightTexts, TheFightSceneSpeaksTheChosenLanguage) {
    ASSERT_TRUE(Shipped());
    const std::set<std::string> englishOnly = EnglishOnly();
    for (const char* mode : {pref::kModeVersusComputer, pref::kModeTraining}) {
        // A new world per mode keeps the preferences, the open pause panel and the shown combo
        // counter of one pass out of the next.
        std::unique_ptr<World> world = ShippedGameWorld();
        World& w = *world;
        // Language 1 is Chinese and 0 English. It is written before the load, so this test covers
        // labels built in Chinese, not labels switched later.
        w.prefs.SetInt(pref::kLanguage, 1);
        w.prefs.SetString(pref::kModeGame, mode);
        w.prefs.SetInt(pref::kLevelAI, 3);
        w.LoadScene("Gameplay");
        for (int i = 0; i < 3; ++i) w.Step(1.0f / 60);
        ASSERT_EQ(w.activeSceneName(), "Gameplay");

        EXPECT_EQ(TextAt(w, "HUD", "ButtonPanel/Combo1/Label"), Zh(TextId::Combo1));
        EXPECT_EQ(TextAt(w, "HUD", "ButtonPanel/HeavyAttack/Label"), Zh(TextId::Heavy));
        EXPECT_EQ(TextAt(w, "HUD", "NamePlayer"), Zh(TextId::PlayerOne));
        EXPECT_EQ(TextAt(w, "HUD", "NameEnemy"), Zh(TextId::Computer));
        // The pause panel's labels take their texts when it first shows.
        w.input.QueueKey(KeyCode::Escape, true);
        // The press gets a frame of its own before the release is queued, so the game can see the
        // key go down.
        w.Step(1.0f / 60);
        w.input.QueueKey(KeyCode::Escape, false);
        w.Step(1.0f / 60);
        GameObject* pause = nullptr;
        // The panel may be a root itself or lie deeper, so the root's own name is compared before
        // its descendants are searched. There is no break: the last match is kept.
        for (GameObject* root : w.RootObjects())
            if (GameObject* p = root->name == "PanelExitGame" ? root : root->FindDeep("PanelExitGame")) pause = p;
        ASSERT_NE(pause, nullptr);
        ASSERT_TRUE(pause->activeInHierarchy());
        EXPECT_EQ(pause->FindDeep("Title")->GetComponent<Text>()->text, Zh(TextId::Paused));
        EXPECT_EQ(pause->FindDeep("ButtonResume")->GetChild(0)->GetComponent<Text>()->text, Zh(TextId::Resume));

        // Counts the labels really compared, so that a scene without labels cannot pass the sweep
        // below by having nothing to check.
        int checked = 0;
        // A hidden label reads right from its first frame: the combo counter shows as a hit shows it.
        w.Find("HUD")->FindChild("CountHitPlayer")->SetActive(true);
        EXPECT_EQ(TextAt(w, "HUD", "CountHitPlayer/Label"), Zh(TextId::Hits));
        EXPECT_EQ(w.Find("HUD")->FindDeep("CountHitPlayer")->GetChild(0)->GetComponent<Text>()->fontStyle,
                  FontStyle::Normal);
        for (Text* t : SceneTexts(w)) {
            // Hidden labels are skipped because some, like the pause panel's, receive their text
            // only when they are first shown.
            if (!t->gameObject().activeInHierarchy()) continue;
            ++checked;
            // This compares whole texts only. A button name inside a longer line, such as "Try:
            // COMBO 1", is not in the set and is caught by the substring search that follows.
            EXPECT_EQ(englishOnly.count(t->text), 0u)
                << mode << ": \"" << t->gameObject().name << "\" still reads \"" << t->text << "\"";
            for (const char* button : {"COMBO 1", "COMBO 2", "HEAVY"})
                EXPECT_EQ(t->text.find(button), std::string::npos)
                    << mode << ": \"" << t->gameObject().name << "\" names the button as \"" << t->text << "\"";
        }
        EXPECT_GT(checked, 10) << "the scene was not built";
    }
}

// Covers the opposite direction: the scene is built in Chinese and must lose its Chinese button
// names after the switch to English.
TEST(FightTexts, TheMoveListAndTheTrainingOverlayFollowALanguageSwitch) {
    ASSERT_TRUE(Shipped());
    std::unique_ptr<World> world = ShippedGameWorld();
    World& w = *world;
    w.prefs.SetInt(pref::kLanguage, 1);
    w.prefs.SetString(pref::kModeGame, pref::kModeTraining);
    w.LoadScene("Gameplay");
    for (int i = 0; i < 3; ++i) w.Step(1.0f / 60);
    // As the pause's LANGUAGE button does: English at once, the chains in the buttons' English names.
    w.prefs.SetInt(pref::kLanguage, 0);
    // The lines are read right after this call with no frame in between, so the refresh alone has
    // to rewrite them.
    RefreshLocalizedLabels(w);
    int lines = 0;
    for (const char* root : {"Tutorial", "CommandListPanel"}) {
        // The test opens neither panel, so the lookup has to find hidden objects as well.
        GameObject* o = w.FindIncludingInactive(root);
        ASSERT_NE(o, nullptr) << root;
        std::vector<Text*> texts;
        CollectTexts(*o, texts);
        for (Text* t : texts) {
            // rfind with position 0 is a prefix test: "Line3" gives 0 and is kept, a name without
            // the prefix gives npos and is skipped.
            if (t->gameObject().name.rfind("Line", 0) != 0) continue;
            ++lines;
            for (TextId id : {TextId::Combo1, TextId::Combo2, TextId::Heavy, TextId::Skill, TextId::Training,
                              TextId::TutorialTry})
                EXPECT_EQ(t->text.find(Zh(id)), std::string::npos)
                    << root << "/" << t->gameObject().name << " still reads \"" << t->text << "\"";
        }
    }
    EXPECT_GE(lines, 10) << "the overlay's and the move list's lines were not found";
    GameObject* firstTutorial = w.FindIncludingInactive("Tutorial0");
    ASSERT_NE(firstTutorial, nullptr);
    // Checks only how the line begins; the chain of buttons after "Try: " is free to change.
    EXPECT_EQ(firstTutorial->FindChild("Line3")->GetComponent<Text>()->text.rfind("Try: ", 0), 0u);
}

// "Ann" stands for a real name and three spaces for a blank one, which must count as no name and
// fall back to the default label.
TEST(FightTexts, TheNameTypedInTheMenuStandsOnTheLocalSide) {
    ASSERT_TRUE(Shipped());
    for (const char* typed : {"Ann", "   "}) {
        std::unique_ptr<World> world = ShippedGameWorld();
        World& w = *world;
        w.prefs.SetString(pref::kPlayerName, typed);
        w.prefs.SetString(pref::kModeGame, pref::kModeVersusComputer);
        w.LoadScene("Gameplay");
        w.Step(1.0f / 60);
        EXPECT_EQ(TextAt(w, "HUD", "NamePlayer"), std::string(typed) == "Ann" ? "Ann" : "PLAYER 1")
            << '"' << typed << '"';
        // A language chosen in the pause's settings renames the sides at once; the typed name stays.
        w.prefs.SetInt(pref::kLanguage, 1);
        RefreshLocalizedLabels(w);
        // Only the fallback is translated: the blank name goes from "PLAYER 1" to its Chinese
        // text, while "Ann" is the same before and after.
        EXPECT_EQ(TextAt(w, "HUD", "NamePlayer"), std::string(typed) == "Ann" ? "Ann" : Zh(TextId::PlayerOne))
            << '"' << typed << '"';
        EXPECT_EQ(TextAt(w, "HUD", "NameEnemy"), Zh(TextId::Computer));
    }
}

TEST(FightTexts, AScreensExitPanelFollowsTheLanguage) {
    ASSERT_TRUE(Shipped());
    std::unique_ptr<World> world = ShippedGameWorld();
    World& w = *world;
    w.prefs.SetInt(pref::kLanguage, 1);
    w.prefs.SetString(pref::kModeGame, pref::kModeArcade);
    w.LoadScene("CharacterSelect");
    for (int i = 0; i < 3; ++i) w.Step(1.0f / 60);
    w.input.QueueKey(KeyCode::Escape, true);
    w.Step(1.0f / 60);
    w.input.QueueKey(KeyCode::Escape, false);
    w.Step(1.0f / 60);
    GameObject* exitPanel = nullptr;
    for (GameObject* root : w.RootObjects())
        if (GameObject* p = root->FindDeep("PanelExitGame")) exitPanel = p;
    ASSERT_NE(exitPanel, nullptr);
    // Escape must have opened the panel; stopping here keeps the text checks from running on a
    // panel the player would not see.
    ASSERT_TRUE(exitPanel->activeInHierarchy());
    EXPECT_EQ(exitPanel->FindDeep("Title")->GetComponent<Text>()->text, Zh(TextId::LeaveScreen));
    EXPECT_EQ(exitPanel->FindDeep("ButtonMainMenu")->GetChild(0)->GetComponent<Text>()->text, Zh(TextId::MainMenu));
    EXPECT_EQ(exitPanel->FindDeep("ButtonClose")->GetChild(0)->GetComponent<Text>()->text, Zh(TextId::Stay));
    // Back to English at once, as the settings' language button does.
    w.prefs.SetInt(pref::kLanguage, 0);
    RefreshLocalizedLabels(w);
    EXPECT_EQ(exitPanel->FindDeep("ButtonClose")->GetChild(0)->GetComponent<Text>()->text, "STAY");
}

TEST(FightTexts, TheControlsPageSpeaksTheLanguageChosenOnTheSettings) {
    ASSERT_TRUE(Shipped());
    std::unique_ptr<World> world = ShippedGameWorld();
    World& w = *world;
    w.LoadScene("Menu");
    for (int i = 0; i < 3; ++i) w.Step(1.0f / 60);
    // Accepts either the label object itself or a control whose first child carries the label,
    // hidden or not. A failed lookup returns a placeholder text, which then fails the comparison
    // by name.
    auto label = [&w](const char* object) {
        GameObject* o = w.FindIncludingInactive(object);
        if (o && o->childCount() > 0 && !o->GetComponent<Text>()) o = o->GetChild(0);
        Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->text : std::string("<no label ") + object + ">";
    };
    EXPECT_EQ(label("ActionRunRight"), "RUN / WALK RIGHT");
    // The language button, as a player presses it: every action, the reset button, in Chinese.
    for (const char* button : {"ButtonSetting", "Tab1", "ButtonLanguage", "Tab2"}) {
        // The order matters: the settings open first, Tab1 is chosen before the language button,
        // and Tab2 comes last. Stopping at a missing button avoids a null dereference and names
        // the step that broke.
        GameObject* o = w.Find(button);
        ASSERT_TRUE(o && o->GetComponent<Button>()) << button;
        o->GetComponent<Button>()->Click();
        w.Step(1.0f / 60);
    }
    // Literal texts pin the wording itself, whereas a comparison through Zh follows any edit of
    // the list.
    EXPECT_EQ(label("ActionRunRight"), "向右跑 / 走");
    EXPECT_EQ(label("ActionGuard"), "格挡（按住）");
    EXPECT_EQ(label("ActionCombo1"), Zh(TextId::Combo1));
    EXPECT_EQ(label("ActionAttack9"), "招式 9");
    EXPECT_EQ(label("ButtonResetKeys"), "重置");
}

}  // namespace
}  // namespace kestrune::test
