// The typed preference accessors: composed keys, no caching, and stored indices outside their
// list read as 0 with one log line naming the key and the value.
#include <gtest/gtest.h>

#include "platform/world.h"
#include "state/game_prefs.h"

namespace kestrune {
namespace {

// Checks the typed accessors against the raw preference store of a quiet in-memory world. The
// first test writes a raw value and reads it through an accessor, looking at the result, the log
// and the untouched store. The second writes through accessors and reads raw keys, then goes the
// other way.
World QuietWorld() {
    WorldSettings s;
    s.echoLog = false;
    return World(Prefs::InMemory(), s);
}

TEST(GamePrefs, StoredIndicesOutsideTheirListReadAsZero) {
    struct Case {
        const char* key;
        int stored;
        // A plain function pointer is enough, since the lambdas capture nothing; each fixes the
        // list size its accessor is given.
        int (*read)(const GamePrefs&);
        int expected;
    };
    // The cases sit at the edges: of 16 entries, 15 is the last valid index and 16 reads as 0, as
    // does -1.
    const Case cases[] = {
        {"MainIDSkin", 15, [](const GamePrefs& p) { return p.MainIDSkin(16); }, 15},
        {"MainIDSkin", 16, [](const GamePrefs& p) { return p.MainIDSkin(16); }, 0},
        {"SkinPlayer", -1, [](const GamePrefs& p) { return p.SkinPlayer(3); }, 0},
        {"SkinEnemy", 2, [](const GamePrefs& p) { return p.SkinEnemy(3); }, 2},
        {"Enemy", 400, [](const GamePrefs& p) { return p.Enemy(16); }, 0},
        {"Enemy7", 9, [](const GamePrefs& p) { return p.EnemyAt(7, 16); }, 9},
        {"Enemy7", 16, [](const GamePrefs& p) { return p.EnemyAt(7, 16); }, 0},
        {"Stage", 6, [](const GamePrefs& p) { return p.Stage(7); }, 6},
        {"Stage12", 7, [](const GamePrefs& p) { return p.StageAt(12, 7); }, 0},
    };
    for (const Case& c : cases) {
        // A new world per case, so a log line from an earlier one cannot satisfy the search.
        World w = QuietWorld();
        w.prefs.SetInt(c.key, c.stored);
        GamePrefs prefs(w);
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        EXPECT_EQ(c.read(prefs), c.expected);
        bool logged = w.log.Contains(std::string("\"") + c.key + "\" holds " + std::to_string(c.stored));
        // Checks both directions: a corrected value must be logged and a valid one must not. No
        // case stores 0, so a changed result always means a correction.
        EXPECT_EQ(logged, c.expected != c.stored);
        EXPECT_EQ(w.prefs.GetInt(c.key), c.stored);  // the store itself is left alone
    }
}

TEST(GamePrefs, ComposedKeysAndEveryReadAsksTheStore) {
    World w = QuietWorld();
    GamePrefs prefs(w);
    prefs.SetEnemyAt(3, 7);
    prefs.SetStageAt(21, 4);
    prefs.SetAttackChar(0, 5);
    prefs.SetHPChar(15, 2);
    prefs.SetDefenseChar(9, 3);
    EXPECT_EQ(w.prefs.GetInt("Enemy3"), 7);
    EXPECT_EQ(w.prefs.GetInt("Stage21"), 4);
    EXPECT_EQ(w.prefs.GetInt("AttackChar0"), 5);
    EXPECT_EQ(w.prefs.GetInt("HPChar15"), 2);
    EXPECT_EQ(w.prefs.GetInt("DefenseChar9"), 3);
    // The accessor object already exists at this point, so a value copied at construction would
    // show up as stale.
    w.prefs.SetInt("ScorePlayer", 2);  // written behind the accessors' back
    EXPECT_EQ(prefs.ScorePlayer(), 2);
    w.prefs.SetString("ModeGame", "Training");
    EXPECT_TRUE(prefs.IsMode("Training"));
    w.prefs.SetFloat("EffectSoundVolume", 0.25f);
    EXPECT_FLOAT_EQ(prefs.EffectSoundVolume(), 0.25f);
    EXPECT_EQ(prefs.TypeGame(), 0);  // never written
}

}  // namespace
}  // namespace kestrune
