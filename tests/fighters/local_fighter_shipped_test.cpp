// The local fighter with the shipped content in the real "Gameplay" scene (Training, so the opponent
// stands): it runs and walks back from the arrow keys, evades with a double tap, guards with Z, and
// every character's combo button walks a chain of several attacks of its follow-up lists.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "fighters/player.h"
#include "match/camera_follow.h"
#include "match/game_manager.h"
#include "platform/animator.h"
#include "platform/internal/event_system.h"
#include "platform/world.h"
#include "support/shipped_content.h"

namespace kestrune::test {
namespace {

struct ShippedFight {
    explicit ShippedFight(int character) {
        world = ShippedGameWorld();
        scope = std::make_unique<World::Scope>(*world);
        world->prefs.SetString("ModeGame", "Training");
        world->prefs.SetInt("MainIDSkin", character);
        world->prefs.SetInt("Enemy", (character + 5) % 16);
        world->LoadSceneNow("Gameplay");
        gm = world->GetInstance<GameManager>();
        // Through the announcements, as a player would wait for "FIGHT!!!".
        for (int i = 0; i < 600 && gm && gm->FightCamera() && gm->FightCamera()->isReadyCamera; ++i) Frame();
        player = gm ? gm->player.Get() : nullptr;
    }
    void Frame() { world->Step(1.0f / 60.0f); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    std::string State() const { return player->animator->GetCurrentStateInfo(0).name; }
    void Key(KeyCode k, bool down) { world->input.QueueKey(k, down); }

    std::unique_ptr<World> world;
    std::unique_ptr<World::Scope> scope;
    GameManager* gm = nullptr;
    Player* player = nullptr;
};

TEST(ShippedLocalFighter, MovesEvadesAndGuardsFromTheKeys) {
    ShippedFight f(0);
    ASSERT_NE(f.player, nullptr);
    ASSERT_FALSE(f.gm->FightCamera()->isReadyCamera);
    float start = f.player->transform().position().x;
    ASSERT_EQ(f.player->direction, 1) << "the local fighter starts on the left";

    f.Key(KeyCode::RightArrow, true);
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        f.Frame();
        seen.insert(f.State());
    }
    f.Key(KeyCode::RightArrow, false);
    EXPECT_TRUE(seen.count("Run"));
    EXPECT_GT(f.player->transform().position().x, start);
    f.Frames(60);

    float before = f.player->transform().position().x;
    f.Key(KeyCode::A, true);
    f.Frames(40);
    f.Key(KeyCode::A, false);
    EXPECT_LT(f.player->transform().position().x, before) << "A walks back";
    f.Frames(60);

    // A double tap toward the opponent.
    seen.clear();
    f.Key(KeyCode::RightArrow, true);
    f.Frames(3);
    f.Key(KeyCode::RightArrow, false);
    f.Frames(3);
    f.Key(KeyCode::RightArrow, true);
    for (int i = 0; i < 10; ++i) {
        f.Frame();
        seen.insert(f.State());
    }
    f.Key(KeyCode::RightArrow, false);
    EXPECT_TRUE(seen.count("Evade"));
    f.Frames(90);

    f.Key(KeyCode::Z, true);
    f.Frames(10);
    EXPECT_EQ(f.State(), "Gaurd");
    f.Key(KeyCode::Z, false);
    f.Frames(30);
    EXPECT_NE(f.State(), "Gaurd");
}

TEST(ShippedLocalFighter, EveryCharactersComboButtonsWalkAChain) {
    for (int character = 0; character < 16; ++character) {
        SCOPED_TRACE("character " + std::to_string(character));
        ShippedFight f(character);
        ASSERT_NE(f.player, nullptr);
        std::set<std::string> attacks;
        for (const char* button : {"Combo1", "Combo2"}) {
            GameObject* o = f.world->Find(button);
            ASSERT_NE(o, nullptr);
            for (int i = 0; i < 150; ++i) {
                if (i % 6 == 0) f.world->events().Click(*o);
                f.Frame();
                std::string s = f.State();
                if (s.rfind("Attack", 0) == 0) attacks.insert(s);
            }
            f.Frames(120);  // back to Idle, the chain over
        }
        EXPECT_GE(attacks.size(), 3u);
        EXPECT_EQ(f.player->countAttack1 + f.player->countAttack5, 0) << "counters cleared in Idle";
    }
}

// A touch player holds the arrow toward the opponent and keeps tapping COMBO 1: every chain ends
// back in Idle for a frame (Attack -> Idle -> Run), which clears the use counters, so the chain
// starts again however many times it is played.
TEST(ShippedLocalFighter, HoldingTowardTheOpponentEveryChainStartsAgain) {
    ShippedFight f(0);
    ASSERT_NE(f.player, nullptr);
    GameObject* combo1 = f.world->Find("Combo1");
    ASSERT_NE(combo1, nullptr);
    f.Key(KeyCode::RightArrow, true);
    f.Frames(30);
    for (int chain = 1; chain <= 4; ++chain) {
        SCOPED_TRACE("chain " + std::to_string(chain));
        std::string previous = f.State();
        bool attacked = false, idleSeen = false;
        for (int i = 0; i < 150; ++i) {
            if (i % 6 == 0 && i < 60) f.world->events().Click(*combo1);
            f.Frame();
            std::string s = f.State();
            attacked = attacked || s.rfind("Attack", 0) == 0;
            if (attacked && f.player->isIdleAnimation) idleSeen = true;
            previous = s;
        }
        EXPECT_TRUE(attacked) << "COMBO 1 starts a chain while the arrow is held";
        EXPECT_TRUE(idleSeen) << "the chain's end passes through Idle";
        EXPECT_EQ(f.player->countAttack1, 0) << "Idle cleared the counters";
        EXPECT_EQ(previous, "Run") << "and the held arrow runs again";
    }
    f.Key(KeyCode::RightArrow, false);
}

// The defense skill asked for during the Skill starts after it, but only after one frame of Idle:
// the Skill's flag ends there and the bodies collide again.
TEST(ShippedLocalFighter, DefenseSkillAfterTheSkillPassesThroughIdle) {
    ShippedFight f(0);
    ASSERT_NE(f.player, nullptr);
    GameObject* defense = f.world->Find("DefenseSkill");
    ASSERT_NE(defense, nullptr);
    f.Key(KeyCode::M, true);
    f.Frame();
    f.Key(KeyCode::M, false);
    f.Frames(3);
    ASSERT_EQ(f.State(), "Skill");
    f.world->events().Click(*defense);
    ASSERT_TRUE(f.player->animator->GetBool("DefenseSkill"));
    bool idleSeen = false;
    for (int i = 0; i < 600 && f.State() != "DefenseSkill"; ++i) {
        f.Frame();
        idleSeen = idleSeen || f.player->isIdleAnimation;
    }
    ASSERT_EQ(f.State(), "DefenseSkill");
    EXPECT_TRUE(idleSeen);
    f.Frame();
    EXPECT_FALSE(f.player->isSkillAnimation) << "the Skill's flag lasts until Idle, not into the defense skill";
}

}  // namespace
}  // namespace kestrune::test
