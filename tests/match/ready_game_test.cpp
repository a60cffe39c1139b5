// The Arcade ladder screen and the victory scene as the game builds them over the shipped content
// (headless): the step and its wrap, the ladder keys it shows and copies, the progress bar, the
// fight button, and the victory count with the ways back to the menu.
#include <gtest/gtest.h>

#include "frontend/menu.h"
#include "frontend/menu_sound.h"
#include "match/ready_game.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scenes/flow_scenes.h"
#include "state/pref_keys.h"
#include "support/shipped_content.h"

namespace kestrune::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Ladder : public ::testing::Test {
protected:
    void SetUp() override {
        world = ShippedGameWorld();
        scope = std::make_unique<World::Scope>(*world);
        // A ladder as character select draws it: fight n against character (n * 5) % 16 on stage n % 7.
        for (int n = 1; n <= 32; ++n) world->prefs.SetInt(pref::EnemyKey(n), (n * 5) % 16);
        for (int n = 1; n <= 21; ++n) world->prefs.SetInt(pref::StageKey(n), n % 7);
        world->prefs.SetString(pref::kModeGame, pref::kModeArcade);
        world->prefs.SetInt(pref::kMainIDSkin, 9);
    }
    void Open(const char* scene) {
        world->LoadSceneNow(scene);
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Step(kFrame);
    }
    int Pref(const std::string& key) { return world->prefs.GetInt(key); }

    std::unique_ptr<World> world;
    std::unique_ptr<World::Scope> scope;
};

TEST_F(Ladder, EachVisitAdvancesTheStepShowsItsFightAndSizesTheBar) {
    struct Case {
        int before, step;
        float bar;
    } cases[] = {{0, 1, 415.0f / 12}, {5, 6, 207.5f}, {11, 12, 415}, {12, 1, 415.0f / 12}, {40, 1, 415.0f / 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        world->prefs.SetInt(pref::kTotalGame, c.before);
        world->prefs.SetInt(pref::kScorePlayer, 1);
        world->prefs.SetInt(pref::kScoreEnemy, 1);
        Open("ReadyGame");
        ReadyGame& r = *world->FindObjectOfType<ReadyGame>();
        const int e = (c.step * 5) % 16, s = c.step % 7;
        EXPECT_EQ(Pref(pref::kTotalGame), c.step);
        EXPECT_EQ(Pref(pref::kScorePlayer), 0);
        EXPECT_EQ(Pref(pref::kScoreEnemy), 0);
        EXPECT_EQ(r.gameText->text, "GAME " + std::to_string(c.step));
        EXPECT_EQ(Pref(pref::kStage), s);
        EXPECT_NEAR(r.fillProgress->sizeDelta.x, c.bar, 1e-3);
        EXPECT_EQ(r.fillProgress->sizeDelta.y, 24);
        EXPECT_EQ(r.portrailPlayer->picture, r.listSpriteCharacter[9]);
        EXPECT_EQ(r.portrailEnemy->picture, r.listSpriteCharacter[size_t(e)]);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(r.listPlayer[size_t(i)]->activeSelf(), i == 9) << i;
            EXPECT_EQ(r.listEnemy[size_t(i)]->activeSelf(), i == e) << i;
        }
        for (int j = 0; j < 7; ++j) EXPECT_EQ(r.listStage[size_t(j)]->activeSelf(), j == s) << j;
    }
}

TEST_F(Ladder, TheFightButtonFadesTheMenuMusicOutAndLoadsTheFight) {
    Open("ReadyGame");
    AddMenuMusic(*world);
    Frames(1);
    ASSERT_TRUE(MenuSound::Instance());
    world->Find("ButtonFight")->GetComponent<Button>()->Click();
    Frames(30);
    EXPECT_EQ(MenuSound::Instance(), nullptr);
    EXPECT_EQ(world->activeSceneName(), "ReadyGame");  // the fade is still running
    Frames(40);
    EXPECT_EQ(world->activeSceneName(), "Gameplay");
    EXPECT_EQ(Pref(pref::kTotalGame), 1);  // the fight plays the step the screen showed
}

TEST_F(Ladder, EveryVictoryCountsAndTheMenuIsOneButtonKeyOrPadPressAway) {
    world->prefs.SetInt(pref::kStage, 4);
    struct Way {
        const char* name;
        std::vector<KeyCode> keys;  // pressed one a frame; empty: the button by pointer
    } ways[] = {{"button", {}},
                {"Return", {KeyCode::Return, KeyCode::Return}},
                {"pad A", {KeyCode::PadA, KeyCode::PadA}},
                {"Escape, then the exit panel", {KeyCode::Escape, KeyCode::Return, KeyCode::Return}}};
    int victories = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Open("Victory");
        Frames(70);  // past the fade-in, which takes no keys
        ++victories;
        EXPECT_EQ(Pref(pref::kVictory), victories);
        EXPECT_EQ(world->GetInstance<Menu>()->textInVictoryScene->text, std::to_string(victories));
        EXPECT_TRUE(world->FindIncludingInactive("VictoryPlayer9")->activeSelf());
        EXPECT_TRUE(world->FindIncludingInactive("Stage4")->activeSelf());
        if (way.keys.empty()) world->Find("ButtonReturnMenu")->GetComponent<Button>()->Click();
        for (KeyCode k : way.keys) {
            world->input.QueueKey(k, true);
            Frames(1);
            world->input.QueueKey(k, false);
            Frames(1);
        }
        Frames(70);
        EXPECT_EQ(world->activeSceneName(), "Menu");
    }
}

}  // namespace
}  // namespace kestrune::test
