// The character select screen as the game builds it over the shipped content (headless): the
// opening's writes and ladder draws, picks, skins, stages, the star rows and each mode's confirm path.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "content/fighter_skin.h"
#include "frontend/character_select.h"
#include "frontend/menu.h"
#include "frontend/menu_sound.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scenes/flow_scenes.h"
#include "state/pref_keys.h"
#include "support/shipped_content.h"

namespace kestrune::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Runs the select screen inside the whole shipped game world. Tests write preferences first, call
// Open to load the screen in a given mode, then call its methods directly and read back
// preferences, labels and active objects.
class SelectScreen : public ::testing::Test {
protected:
    void SetUp() override {
        world = ShippedGameWorld();
        scope = std::make_unique<World::Scope>(*world);
    }

    // The mode has to be stored before the load, since the screen sets itself up from it while
    // opening. One frame then runs before a test looks at anything.
    void Open(const std::string& mode) {
        world->prefs.SetString(pref::kModeGame, mode);
        world->LoadSceneNow("CharacterSelect");
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Step(kFrame);
    }
    CharacterSelect& Select() { return *world->FindObjectOfType<CharacterSelect>(); }
    int Pref(const std::string& key) { return world->prefs.GetInt(key); }
    std::string ConfirmLabel() { return Select().confirmButton->gameObject().GetChild(0)->GetComponent<Text>()->text; }
    // Counts lit stars: every child of the row is a slot, and the slot's own first child is active
    // when that star is lit.
    int Stars(const Ref<GameObject>& row) {
        int lit = 0;
        for (size_t k = 0; k < row->childCount(); ++k) lit += row->GetChild(k)->GetChild(0)->activeSelf() ? 1 : 0;
        return lit;
    }
    // Child 1 of a character button is the player's mark and child 2 the opponent's. Both can be
    // active on one button when the two sides choose the same character.
    bool Mark(int button, int mark) {
        return Select().listBackgroundButton[size_t(button)]->gameObject().GetChild(size_t(mark))->activeSelf();
    }
    bool Selected(int button) {
        return Select().listBackgroundButton[size_t(button)]->picture == Select().seletecdSprite;
    }
    // Takes its argument by value, so the caller's vector keeps the order in which it was drawn.
    static std::vector<int> Sorted(std::vector<int> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    // Gives 0 to n-1. A sorted draw equals this only when it has no repeat and no gap, which is
    // how the tests recognise a permutation.
    static std::vector<int> Range(int n) {
        std::vector<int> v;
        for (int i = 0; i < n; ++i) v.push_back(i);
        return v;
    }

    // Declared before scope so that it is destroyed after it; the scope is built on this world.
    std::unique_ptr<World> world;
    std::unique_ptr<World::Scope> scope;
};

TEST_F(SelectScreen, OpeningResetsTheCountersWritesTheStarsAndDrawsAFreshLadder) {
    // Leftovers from an earlier run: a 7 still present after the opening would mean the counter
    // was never reset.
    for (const char* key : {pref::kTotalGame, pref::kScorePlayer, pref::kScoreEnemy}) world->prefs.SetInt(key, 7);
    world->prefs.SetInt(pref::AttackCharKey(0), 9);
    std::vector<int> first;
    // Both openings use one world without reseeding, so the second ladder comes from a later point
    // of the same random sequence.
    for (int opening = 0; opening < 2; ++opening) {
        Open("Arcade");
        EXPECT_EQ(Pref(pref::kTotalGame), 0);
        EXPECT_EQ(Pref(pref::kScorePlayer), 0);
        EXPECT_EQ(Pref(pref::kScoreEnemy), 0);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(Pref(pref::AttackCharKey(i)), CharacterSelect::kStarTable[i].attack) << i;
            EXPECT_EQ(Pref(pref::HPCharKey(i)), CharacterSelect::kStarTable[i].hp) << i;
            EXPECT_EQ(Pref(pref::DefenseCharKey(i)), CharacterSelect::kStarTable[i].defense) << i;
        }
        // "Enemy" 1..16 and 17..32: two permutations of the characters; "Stage" 1..7, 8..14,
        // 15..21: three of the stages.
        std::vector<int> ladder;
        // Each block is checked alone. Sorting all 32 together would miss a character drawn twice
        // in the first half and not at all in the second.
        for (int block = 0; block < 2; ++block) {
            std::vector<int> draw;
            for (int n = 1; n <= 16; ++n) draw.push_back(Pref(pref::EnemyKey(block * 16 + n)));
            EXPECT_EQ(Sorted(draw), Range(16)) << "block " << block;
            ladder.insert(ladder.end(), draw.begin(), draw.end());
        }
        for (int block = 0; block < 3; ++block) {
            std::vector<int> draw;
            for (int n = 1; n <= 7; ++n) draw.push_back(Pref(pref::StageKey(block * 7 + n)));
            EXPECT_EQ(Sorted(draw), Range(7)) << "block " << block;
        }
        // The list in memory has to match the stored keys in order, not just in content: entry 0
        // is key 1, entry 31 is key 32.
        EXPECT_EQ(Select().listIDEnemy, ladder);
        if (opening == 0) first = ladder;
        else EXPECT_NE(ladder, first) << "the second opening drew the same ladder";
    }
}

TEST_F(SelectScreen, ReturnListDistrictStopsAtTheRangeItDrawsFrom) {
    Open("Arcade");
    // The second argument is how many numbers are wanted and the third is the range they come
    // from. Asking for 9 out of 4 returns the 4 that exist, and a range of 0 returns an empty
    // list.
    EXPECT_EQ(Sorted(Select().ReturnListDistrict({}, 5, 5)), Range(5));
    EXPECT_EQ(Sorted(Select().ReturnListDistrict({}, 9, 4)), Range(4));  // would never finish as written
    EXPECT_TRUE(Select().ReturnListDistrict({}, 3, 0).empty());
}

TEST_F(SelectScreen, PicksSkinsAndStagesAndTheStarRowsFollowThem) {
    // Character and skin are stored before opening, because the screen restores them as it opens.
    world->prefs.SetInt(pref::kMainIDSkin, 2);
    world->prefs.SetInt(pref::kSkinPlayer, 1);
    Open("VersusComputer");
    CharacterSelect& s = Select();
    // The stored character in its stored skin.
    EXPECT_TRUE(s.listCharacter[2]->activeSelf());
    EXPECT_EQ(s.currentPlayer.Get(), s.listCharacter[2].Get());
    EXPECT_EQ(s.currentPlayer->GetChild(0)->GetComponent<FighterSkin>()->skin(), 1);
    EXPECT_TRUE(Selected(2) && Mark(2, 1));

    s.SelectCharacter(4);
    EXPECT_EQ(Pref(pref::kMainIDSkin), 4);
    // Changing character puts the skin back to 0, so the skin 1 worn by character 2 is not carried
    // over. The label counts from one, hence SKIN 1.
    EXPECT_EQ(Pref(pref::kSkinPlayer), 0);
    EXPECT_EQ(world->GetInstance<Menu>()->idSkinPlayerText->text, "SKIN 1");
    EXPECT_FALSE(s.listCharacter[2]->activeSelf());
    EXPECT_FALSE(Selected(2) || Mark(2, 1));
    EXPECT_TRUE(s.listCharacter[4]->activeSelf() && Selected(4) && Mark(4, 1));
    // The stars now show the table row of character 4: attack 4, hp 5, defense 1.
    EXPECT_EQ(Stars(s.attackStatusUI), 4);
    EXPECT_EQ(Stars(s.hpStatusUI), 5);
    EXPECT_EQ(Stars(s.defenseStatusUI), 1);

    std::vector<int> cycle;
    for (int k = 0; k < 4; ++k) {
        s.ButtonSetSkinPlayer();
        cycle.push_back(Pref(pref::kSkinPlayer));
    }
    // Three skins starting from 0: the third press wraps to 0 and the fourth gives 1 again.
    EXPECT_EQ(cycle, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(s.currentPlayer->GetChild(0)->GetComponent<FighterSkin>()->skin(), 1);

    std::vector<int> stages;
    for (int k = 0; k < 8; ++k) {
        s.SelectStage();
        stages.push_back(Pref(pref::kStage));
        EXPECT_EQ(s.backgroundStage->picture, s.listSpriteStage[size_t(stages.back())]);
        EXPECT_TRUE(s.listStage[size_t(stages.back())]->activeSelf());
    }
    // Seven stages starting from 0: the seventh press wraps to 0 and the eighth shows stage 1. On
    // every press the picture and the stage object must agree with the stored number.
    EXPECT_EQ(stages, (std::vector<int>{1, 2, 3, 4, 5, 6, 0, 1}));

    // The opponent's skin button does nothing before the opponent's turn.
    s.ButtonSetSkinEnemy();
    EXPECT_EQ(world->prefs.GetInt(pref::kSkinEnemy), 0);
    EXPECT_FALSE(s.buttonSkinEnemy->interactable);
}

// Each mode's confirm: what the screen shows at its opening, where the confirm presses lead and
// whether the menu music survives.
TEST_F(SelectScreen, EachModeConfirmsItsOwnWay) {
    // One row per mode. The rows share one world and run in order, so each pass clears what the
    // previous one could leave behind.
    struct Case {
        const char* mode;
        const char* label;
        bool stageSelector;
        const char* scene;  // after the confirm presses and the fade
        bool musicKept;
    } cases[] = {
        {"Arcade", "FIGHT!", false, "ReadyGame", true},
        {"Multiplayer", "FIGHT!", true, "GameplayOnline", false},
        {"VersusComputer", "CONFIRM!", true, "Gameplay", false},
        {"Training", "CONFIRM!", true, "Gameplay", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Cleared so that the 3 checked further down can only come from the level button.
        world->prefs.SetInt(pref::kLevelAI, 0);
        Open(c.mode);
        AddMenuMusic(*world);
        Frames(1);
        ASSERT_TRUE(MenuSound::Instance());
        CharacterSelect& s = Select();
        EXPECT_EQ(ConfirmLabel(), c.label);
        EXPECT_EQ(s.stageGO->activeSelf(), c.stageSelector);
        // Character 6 is the player's choice in every mode. Finding it still stored at the end
        // shows that the opponent's later pick of 5 went to its own key.
        s.SelectCharacter(6);
        s.confirmButton->Click();
        // These two modes take two confirms, one to end the player's turn and one to end the
        // opponent's. The other two leave the screen after the first.
        const bool againstComputer = std::string(c.mode) == "VersusComputer" || std::string(c.mode) == "Training";
        if (againstComputer) {
            EXPECT_EQ(s.status, CharacterSelect::Status::EnemyTurn);
            EXPECT_EQ(ConfirmLabel(), "FIGHT!");
            // The opponent's turn opens on character 0 in skin 0, already shown and marked.
            EXPECT_EQ(Pref(pref::kEnemy), 0);
            EXPECT_EQ(Pref(pref::kSkinEnemy), 0);
            EXPECT_TRUE(s.listEnemy[0]->activeSelf() && Mark(0, 2));
            EXPECT_TRUE(s.buttonSkinEnemy->interactable);
            // The player's own character as the opponent: both marks, its selected background kept.
            s.SelectCharacter(6);
            EXPECT_TRUE(Mark(6, 1) && Mark(6, 2) && Selected(6));
            s.SelectCharacter(5);
            EXPECT_EQ(Pref(pref::kEnemy), 5);
            // Moving the opponent from 6 to 5 removes only the opponent's mark from button 6. The
            // player's mark and selected background stay, because the player still holds that
            // character.
            EXPECT_TRUE(Selected(6) && Mark(6, 1) && !Mark(6, 2));
            EXPECT_TRUE(Selected(5) && Mark(5, 2) && !s.listEnemy[6]->activeSelf());
            EXPECT_EQ(Stars(s.attackStatusUI), CharacterSelect::kStarTable[5].attack);
            s.confirmButton->Click();
            if (std::string(c.mode) == "VersusComputer") {
                EXPECT_TRUE(s.panelLevelEnemy->activeSelf());
                // 90 frames is longer than the 70 that are enough for the scene change below, so a
                // fade started too early would already have left this screen.
                Frames(90);
                EXPECT_EQ(world->activeSceneName(), "CharacterSelect");  // waits for a level
                s.ButtonLevelEnemy(3);
                EXPECT_EQ(Pref(pref::kLevelAI), 3);
            } else {
                EXPECT_FALSE(s.panelLevelEnemy->activeSelf());
            }
        }
        // A little over one second at 60 frames per second, enough for the fade and the load
        // behind it.
        Frames(70);
        EXPECT_EQ(world->activeSceneName(), c.scene);
        EXPECT_EQ(MenuSound::Instance() != nullptr, c.musicKept);
        EXPECT_EQ(Pref(pref::kMainIDSkin), 6);
        // Arcade keeps its music across the load, so it is destroyed here before the next mode
        // adds its own. The pointer is null in modes that have already dropped it.
        if (MenuSound* music = MenuSound::Instance()) world->Destroy(&music->gameObject());
        Frames(1);
    }
}

}  // namespace
}  // namespace kestrune::test
