/*
 * Plays one fight against the computer headless, with a pilot driving the local fighter, and
 * prints a trace of it. The content is loaded and registered first, then the fight's choices are
 * stored, then the scene is loaded; after that each frame lets the pilot act and steps the world.
 * Changes of animator state and of the two hit reaction counters are found by comparing with the
 * values kept from the frame before. Apart from loading the content it asserts nothing.
 */
#include <cstdio>
#include <gtest/gtest.h>
#include "ai/local_pilot.h"
#include "content/content.h"
#include "content/content_loader.h"
#include "content/game_registration.h"
#include "fighters/enemy.h"
#include "fighters/player.h"
#include "fighters/status_character.h"
#include "match/game_manager.h"
#include "platform/animator.h"
#include "platform/world.h"
namespace kestrune::test {
TEST(Probe, Reactions) {
    auto c = std::make_shared<Content>(); std::string error;
    ASSERT_TRUE(LoadContent(std::string(KESTRUNE_SOURCE_DIR) + "/data", *c, error));
    WorldSettings settings; settings.echoLog = false;
    World world(Prefs::InMemory(), settings);
    TemplateOptions options; options.visualModel = false;
    RegisterGame(world, c, options);
    world.prefs.SetString("ModeGame", "VersusComputer");
    // Stored before the scene loads, so the choices are in place when the fight is set up.
    world.prefs.SetInt("MainIDSkin", 0); world.prefs.SetInt("Enemy", 1); world.prefs.SetInt("LevelAI", 3);
    world.LoadSceneNow("Gameplay");
    LocalPilot pilot(3, 5);
    int lastP = 0, lastE = 0; std::string sp, se;
    int doubles = 0, reactions = 0;
    // At most 3600 steps of 1/60 s, one minute of game time; a missing fighter or the End status
    // stops it sooner.
    for (int f = 0; f < 60 * 60; ++f) {
        pilot.BeforeFrame(world);
        world.Step(1.0f / 60);
        GameManager* gm = world.GetInstance<GameManager>();
        if (!gm || !gm->player || !gm->enemy) break;
        Player& p = *gm->player; Enemy& e = *gm->enemy;
        // The difference is taken modulo 4, so a wrap is still one step: from 3 to 0 gives (0 - 3
        // + 4) % 4 = 1. Anything above 1 is a double.
        int dp = (p.thuTuAnimationHit - lastP + 4) % 4, de = (e.thuTuAnimationHit - lastE + 4) % 4;
        std::string np = p.animator->GetCurrentStateInfo(0).name, ne = e.animator->GetCurrentStateInfo(0).name;
        if (dp > 1 || de > 1) { doubles++; printf("frame %d double: p %d e %d  states %s %s\n", f, dp, de, np.c_str(), ne.c_str()); }
        reactions += dp + de;
        if (np != sp && f < 1500) printf("%5d P %-14s x=%6.2f hp=%7.1f mana=%5.1f | E %-14s x=%6.2f hp=%7.1f\n", f, np.c_str(), p.rootPosition->position().x, p.statusCharacter->currentHP, p.statusCharacter->currentMana, ne.c_str(), e.rootPosition->position().x, e.statusCharacter->currentHP);
        else if (ne != se && f < 1500) printf("%5d P %-14s x=%6.2f hp=%7.1f mana=%5.1f | E %-14s x=%6.2f hp=%7.1f\n", f, np.c_str(), p.rootPosition->position().x, p.statusCharacter->currentHP, p.statusCharacter->currentMana, ne.c_str(), e.rootPosition->position().x, e.statusCharacter->currentHP);
        sp = np; se = ne;
        lastP = p.thuTuAnimationHit; lastE = e.thuTuAnimationHit;
        if (gm->statusGame == StatusGame::End) { printf("end at %d\n", f); break; }
    }
    printf("reactions %d doubles %d\n", reactions, doubles);
}
}
