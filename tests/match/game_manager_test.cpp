// The match controller against the test World: frame-exact clock start, which templates and stage
// the preferences pick (and what an outside value does), the round-win marks, the computer level
// tables, pause and resume, the connecting dots and the advertising requests.
#include "match/game_manager.h"
#include "frontend/menu.h"
#include "match/camera_follow.h"
#include "match/computer_level.h"
#include "platform/advertising.h"
#include "platform/post_process_volume.h"
#include "platform/text.h"
#include "support/fight_world.h"

namespace kestrune::test {
namespace {

// Loads the fight scene in a test world and checks the match controller's state, its UI objects
// and the stored preferences. Preferences that choose fighters, stage, level or starting score
// must be written before this helper runs, because the scene reads them while it starts. The
// helper has already run one frame when it returns, which the frame counts in the tests build on.
// The controller it returns belongs to the world inside the passed fixture, so the reference is
// good only as long as that fixture and its scene live.
GameManager& LoadFight(FightWorld& m, const std::string& mode) {
    m.world->prefs.SetString("ModeGame", mode);
    m.world->LoadSceneNow("Gameplay");
    m.Frames(1);
    GameManager* gm = m.world->GetInstance<GameManager>();
    EXPECT_NE(gm, nullptr);
    return *gm;
}

TEST(GameManager, ClockShows89OnTheFirstFrameOfPlaying) {
    FightWorld m;
    GameManager& gm = LoadFight(m, "VersusComputer");
    std::string before = gm.timeText->text;
    // Starts at 1 for the frame the loading helper ran. The limit of 400 turns a fight that does
    // not start into a failed assertion instead of an endless loop.
    int frames = 1;
    while (gm.statusGame != StatusGame::Playing && frames < 400) {
        // Saved before stepping, so after the loop it holds the text of the last frame before play
        // began. That shows the clock going from 90 to 89 in the very frame the status changes.
        before = gm.timeText->text;
        m.Frames(1);
        ++frames;
    }
    ASSERT_EQ(gm.statusGame, StatusGame::Playing);
    EXPECT_NEAR(gm.timeStart, 4.1f, 1.0f / 60.0f);
    EXPECT_EQ(before, "90");
    EXPECT_EQ(gm.timeText->text, "89");
    EXPECT_FALSE(gm.cameraFollow->isReadyCamera);
}

TEST(GameManager, PreferencesPickFightersAndStage) {
    struct Case {
        const char* mode;
        int totalGame;
        const char* player;
        const char* enemy;
        int stage;
    };
    // The arcade row takes its opponent and stage from the keys numbered by TotalGame: 3 selects
    // Enemy3 = 14 and Stage3 = 6. The other rows use the plain Enemy = 9 and Stage = 2. The
    // player's fighter follows MainIDSkin in all of them.
    for (const Case& c :
         {Case{"VersusComputer", 0, "TestPlayer5", "TestEnemy9", 2},
          Case{"Training", 0, "TestPlayer5", "TestEnemy9", 2}, Case{"Arcade", 3, "TestPlayer5", "TestEnemy14", 6},
          // The offline fight reached with the online mode saved (a direct load after an online
          // match) is a match against the computer.
          Case{"Multiplayer", 0, "TestPlayer5", "TestEnemy9", 2}, Case{"", 0, "TestPlayer5", "TestEnemy9", 2}}) {
        FightWorld m;
        Prefs& p = m.world->prefs;
        p.SetInt("MainIDSkin", 5);
        p.SetInt("Enemy", 9);
        p.SetInt("Stage", 2);
        p.SetInt("TotalGame", c.totalGame);
        p.SetInt("Enemy3", 14);
        p.SetInt("Stage3", 6);
        GameManager& gm = LoadFight(m, c.mode);
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(gm.player && gm.enemy);
        EXPECT_EQ(gm.player->gameObject().name, c.player);
        EXPECT_EQ(gm.enemy->gameObject().name, c.enemy);
        EXPECT_EQ(gm.idStage, c.stage);
        EXPECT_EQ(gm.animatorPlayer.Get(), gm.player->animator.Get());
        // Only the chosen stage is left, shown, with its look on the volume.
        int stagesLeft = 0;
        // The list keeps its length and the discarded stages read as null, so the chosen stage can
        // still be found at its original index.
        for (const auto& s : gm.listStage) stagesLeft += s ? 1 : 0;
        EXPECT_EQ(stagesLeft, 1);
        EXPECT_TRUE(gm.listStage[size_t(c.stage)]->activeSelf());
        EXPECT_EQ(gm.postProcessVolume->profile, gm.listProfile[size_t(c.stage)]);
        EXPECT_EQ(gm.commandList->name, "CommandList5");
        // An empty or online mode is also rewritten in the store, so later readers of the
        // preference see a match against the computer.
        if (std::string(c.mode) != "Training" && std::string(c.mode) != "Arcade")
            EXPECT_EQ(m.world->prefs.GetString("ModeGame"), "VersusComputer");
    }
}

TEST(GameManager, OutOfRangeIndicesReadAsZeroWithOneLogLine) {
    FightWorld m;
    m.world->prefs.SetInt("MainIDSkin", 99);
    m.world->prefs.SetInt("Enemy", -2);
    GameManager& gm = LoadFight(m, "VersusComputer");
    ASSERT_TRUE(gm.player && gm.enemy);
    EXPECT_EQ(gm.player->gameObject().name, "TestPlayer0");
    EXPECT_EQ(gm.enemy->gameObject().name, "TestEnemy0");
    // The log line must name both the key and the bad value, so that a fallback to fighter 0 can
    // be traced to its preference.
    EXPECT_TRUE(m.world->log.Contains("\"MainIDSkin\" holds 99"));
    EXPECT_TRUE(m.world->log.Contains("\"Enemy\" holds -2"));
}

TEST(GameManager, ScoreMarksFollowTheScores) {
    FightWorld m;
    GameManager& gm = LoadFight(m, "VersusComputer");
    // The mark itself stays in place; its first child is the part switched on for a won round.
    auto lit = [&](const std::vector<Ref<GameObject>>& marks, size_t i) { return marks[i]->GetChild(0)->activeSelf(); };
    struct Case {
        int player, enemy;
        bool p0, p1, e0, e1;
    };
    // A score outside 0..2 leaves the marks as they were (here: from the row before).
    for (const Case& c : {Case{1, 2, true, false, true, true}, Case{0, 1, false, false, true, false},
                          Case{2, 0, true, true, false, false}, Case{7, -1, true, true, false, false}}) {
        // All rows share one fight, so their order matters: 7 and -1 must leave the marks that 2-0
        // lit. The call below reads the scores from the store again, without a frame being run.
        m.world->prefs.SetInt("ScorePlayer", c.player);
        m.world->prefs.SetInt("ScoreEnemy", c.enemy);
        gm.HandleScoreUI();
        SCOPED_TRACE(std::to_string(c.player) + "-" + std::to_string(c.enemy));
        EXPECT_EQ(lit(gm.listScorePlayer, 0), c.p0);
        EXPECT_EQ(lit(gm.listScorePlayer, 1), c.p1);
        EXPECT_EQ(lit(gm.listScoreEnemy, 0), c.e0);
        EXPECT_EQ(lit(gm.listScoreEnemy, 1), c.e1);
    }
}

// A fight loaded with a match already decided in the store (opened directly after an online
// round, which leaves a 2) starts a new match instead of ending it after one round.
TEST(GameManager, AStoredMatchAlreadyDecidedStartsAgainAtNil) {
    struct Case {
        int player, enemy, playerAfter, enemyAfter;
    };
    // A 2 on either side resets both scores, so 2-1 becomes 0-0, while 1-1 and 1-0 are matches in
    // progress and must survive the load.
    for (const Case& c : {Case{2, 1, 0, 0}, Case{1, 2, 0, 0}, Case{1, 1, 1, 1}, Case{1, 0, 1, 0}}) {
        SCOPED_TRACE(std::to_string(c.player) + "-" + std::to_string(c.enemy));
        FightWorld m;
        m.world->prefs.SetInt("ScorePlayer", c.player);
        m.world->prefs.SetInt("ScoreEnemy", c.enemy);
        GameManager& gm = LoadFight(m, "VersusComputer");
        EXPECT_EQ(m.world->prefs.GetInt("ScorePlayer"), c.playerAfter);
        EXPECT_EQ(m.world->prefs.GetInt("ScoreEnemy"), c.enemyAfter);
        EXPECT_EQ(gm.listScorePlayer[0]->GetChild(0)->activeSelf(), c.playerAfter > 0);
    }
}

TEST(ComputerLevel, LadderAndVersusTables) {
    const LevelAI ladder[12] = {LevelAI::Level1, LevelAI::Level2, LevelAI::Level3, LevelAI::Level3,
                                LevelAI::Level4, LevelAI::Level4, LevelAI::Level5, LevelAI::Level5,
                                LevelAI::Level5, LevelAI::Level5, LevelAI::Level5, LevelAI::Level5};
    for (int step = 1; step <= 12; ++step) EXPECT_EQ(ArcadeLevel(step), ladder[step - 1]) << step;
    // Steps outside 1 to 12 give an empty result rather than the nearest level, leaving the caller
    // to decide what to keep.
    EXPECT_FALSE(ArcadeLevel(0));
    EXPECT_FALSE(ArcadeLevel(13));
    // The stored level counts from 1 and the enum from 0, so level 1 maps to value 0 and level 5
    // to value 4.
    for (int level = 1; level <= 5; ++level) EXPECT_EQ(VersusLevel(level), LevelAI(level - 1));
    EXPECT_FALSE(VersusLevel(0));
    EXPECT_FALSE(VersusLevel(6));
}

TEST(GameManager, ComputerLevelOutsideTheTableKeepsTheOpponentsOwn) {
    FightWorld m;
    // 9 lies outside the versus table's 1 to 5, so the lookup is empty and the level on the
    // opponent's own component stays.
    m.world->prefs.SetInt("LevelAI", 9);
    GameManager& gm = LoadFight(m, "VersusComputer");
    AI* ai = gm.enemy->GetComponent<AI>();
    ASSERT_NE(ai, nullptr);
    EXPECT_TRUE(ai->enabled());
    EXPECT_EQ(ai->levelAI, LevelAI::Level1);

    FightWorld training;
    GameManager& t = LoadFight(training, "Training");
    // Training leaves the component on the opponent but disabled, so it stands there without the
    // computer driving it.
    EXPECT_FALSE(t.enemy->GetComponent<AI>()->enabled());
}

TEST(GameManager, ResumeRestoresTimeScaleAtOnce) {
    FightWorld m;
    GameManager& gm = LoadFight(m, "VersusComputer");
    m.world->input.QueueKey(KeyCode::Escape, true);
    m.Frames(1);
    // The release is only queued here and is taken in by the frames that follow, which also shows
    // that letting go of the key does not end the pause.
    m.world->input.QueueKey(KeyCode::Escape, false);
    EXPECT_EQ(m.world->time.timeScale, 0);
    float clock = gm.timeStart;
    m.Frames(30);
    // Exact equality is meant: with a time scale of 0 the clock must not gain even a rounding
    // error over 30 frames.
    EXPECT_EQ(gm.timeStart, clock);
    gm.ResumeGame();
    EXPECT_EQ(m.world->time.timeScale, 1);
    EXPECT_FALSE(Menu::Instance()->panelExitGame->activeSelf());
    // Something else pausing again while the sequence runs is undone on the next frame.
    m.world->time.timeScale = 0;
    m.Frames(1);
    EXPECT_EQ(m.world->time.timeScale, 1);
}

TEST(GameManager, ConnectingDotsChangeThreeTimesASecond) {
    FightWorld m;
    GameManager& gm = LoadFight(m, "VersusComputer");
    const char* expected[] = {"", " .", " . .", " . . .", ""};
    for (int i = 0; i < 5; ++i) {
        // The extra 0.01 s keeps the sample off the exact third, where rounding could pick either
        // neighbour. At i = 4 the time is about 1.343 s, the fifth third, and the four-step cycle
        // is back at no dots.
        m.world->time.timeSinceLevelLoad = i / 3.0 + 0.01;
        EXPECT_EQ(gm.GetConnectingDots(), expected[i]) << i;
    }
}

TEST(GameManager, AsksForAnInterstitialThreeSecondsAfterTheEnd) {
    FightWorld m;
    GameManager& gm = LoadFight(m, "VersusComputer");
    Advertising* ads = Advertising::Instance();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->interstitialLoads, 1);  // the menu controller's start
    EXPECT_EQ(ads->bannerRequests, 0);     // banners only in the main menu
    gm.statusGame = StatusGame::End;
    // At 60 frames a second 179 frames are 2.98 s, just short of the delay. Three more make 3.03
    // s, which leaves a little room for rounding in the summed time.
    m.Frames(179);
    EXPECT_EQ(ads->interstitialShows, 0);
    m.Frames(3);
    EXPECT_EQ(ads->interstitialShows, 1);
    EXPECT_TRUE(m.world->log.Contains("Advertising: interstitial requested"));
}

}  // namespace
}  // namespace kestrune::test
