// The Arcade ladder played headless through its scenes.
#include "ai/arcade_simulation.h"

#include <cstdio>

#include "ai/local_pilot.h"
#include "match/computer_level.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/world.h"
#include "state/game_prefs.h"
#include "state/pref_keys.h"

namespace kestrune {

namespace {

// Plays one Arcade ladder to its end by pressing the screens' own buttons and stepping the world,
// then turns the records into JSON. SimulateArcade writes the prefs, loads the first screen and
// lets Walk press, wait and leave; Walk runs the pilot before each step and counts that step in
// the result. The prefs carry the state from scene to scene, so the order of reads matters: step,
// opponent and stage are taken before a fight starts, the round scores after it is left.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kScreenFrameLimit = 60 * 30;      // a screen that has not moved on in 30 s is stuck
constexpr int kFightFrameLimit = 60 * 60 * 10;  // ten simulated minutes for one match
constexpr int kSettleFrames = 90;               // a screen's fade-in, before its buttons are pressed

// Keeps the pilot's generator from starting at the same seed as the world's, which gets the plain
// value. The product wraps modulo 2^64, as unsigned arithmetic defines, so any seed is accepted;
// seed 0 gives 1442695040888963407.
uint64_t PilotSeed(uint64_t seed) { return seed * 6364136223846793005ull + 1442695040888963407ull; }

std::string Fixed(float value) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f", double(value));
    return buffer;
}

class Walk {
public:
    Walk(World& world, const ArcadeOptions& o, ArcadeResult& out)
        : world_(world), pilot_(o.pilotLevel, PilotSeed(o.seed)), out_(out) {}

    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Frame() {
        pilot_.BeforeFrame(world_);
        world_.Step(kFrame);
        ++out_.frames;
    }
    // Steps until the active scene is no longer `scene`; false after `limit` frames.
    bool Leave(const std::string& scene, int limit, int& frames) {
        // The scene is checked before each step, so a scene already left costs no frames. The
        // check after the loop covers a change made by the very last step: with a limit of 2,
        // leaving during the second step still returns true.
        for (frames = 0; frames < limit; ++frames) {
            if (world_.activeSceneName() != scene) return true;
            Frame();
        }
        return world_.activeSceneName() != scene;
    }
    bool Press(const std::string& name, std::string& error) {
        // A missing object, one without a Button and an unusable button all end in the same error,
        // which names the scene that was active.
        GameObject* o = world_.Find(name);
        Button* b = o ? o->GetComponent<Button>() : nullptr;
        if (!b || !b->IsUsable()) {
            error = "no usable button \"" + name + "\" in \"" + world_.activeSceneName() + "\"";
            return false;
        }
        b->Click();
        return true;
    }

private:
    World& world_;
    LocalPilot pilot_;
    ArcadeResult& out_;
};

}  // namespace

bool SimulateArcade(World& world, const ArcadeOptions& o, ArcadeResult& out, std::string& error) {
    // Checked before anything is written, so a world that lacks a scene keeps its prefs and the
    // caller's result stays as it was.
    for (const char* scene : {"CharacterSelect", "ReadyGame", "Gameplay", "Victory", "Menu"})
        if (!world.scenes.Find(scene)) {
            error = std::string("the game has no \"") + scene + "\" scene";
            return false;
        }
    out = ArcadeResult();
    World::Scope scope(world);
    world.random.Seed(o.seed);
    world.time.timeScale = 1;
    GamePrefs prefs(world);
    prefs.SetModeGame(pref::kModeArcade);
    prefs.SetMainIDSkin(0);
    prefs.SetSkinPlayer(0);
    // Headless and silent: no sound objects are made for the fights' effects or music.
    prefs.SetEffectSoundVolume(0);
    prefs.SetBackgroundSoundVolume(0);
    // The count may start above zero, so the result reports the difference: 4 before and 5 after
    // gives 1.
    const int victoriesBefore = prefs.Victory();

    Walk walk(world, o, out);
    world.LoadSceneNow("CharacterSelect");
    walk.Frames(kSettleFrames);
    if (!walk.Press("CharacterButton" + std::to_string(o.player), error) || !walk.Press("ButtonConfirm", error))
        return false;
    int frames = 0;
    if (!walk.Leave("CharacterSelect", kScreenFrameLimit, frames)) {
        error = "character select did not move on after its confirm";
        return false;
    }
    // One pass per fight. A won fight that leads back to this screen starts the next pass; any
    // other scene ends the loop and is checked below it.
    while (world.activeSceneName() == "ReadyGame") {
        walk.Frames(kSettleFrames);
        ArcadeFight fight;
        // Read before the fight button is pressed, while the prefs still describe the fight about
        // to be played. The step also picks the opponent's key and the level.
        fight.step = prefs.TotalGame();
        fight.opponent = world.prefs.GetInt(pref::EnemyKey(fight.step));
        fight.stage = world.prefs.GetInt(pref::kStage);
        std::optional<LevelAI> level = ArcadeLevel(fight.step);
        // Levels are reported one above their enum value; 0 marks a step for which ArcadeLevel has
        // none.
        fight.level = level ? int(*level) + 1 : 0;
        if (!walk.Press("ButtonFight", error)) return false;
        // Taken after the settling frames, so they do not count towards the fight: 3600 frames
        // from here on are reported as 60 seconds.
        const int start = out.frames;
        if (!walk.Leave("ReadyGame", kScreenFrameLimit, frames)) {
            error = "the ladder screen did not move on after its fight button";
            return false;
        }
        // Round after round the fight scene loads itself again; the match is over once it is left.
        if (!walk.Leave("Gameplay", kFightFrameLimit, frames)) {
            error = "ladder fight " + std::to_string(fight.step) + " had no result after ten simulated minutes";
            return false;
        }
        fight.roundsPlayer = prefs.ScorePlayer();
        fight.roundsEnemy = prefs.ScoreEnemy();
        // Only a lost match leads to the menu, so the next ladder screen and the victory scene
        // both count as won.
        fight.result = world.activeSceneName() == "Menu" ? "lost" : "won";
        fight.seconds = float(out.frames - start) * kFrame;
        // Stored fight by fight, so a later failure still leaves the finished fights in the
        // result.
        out.fights.push_back(fight);
    }
    out.endScene = world.activeSceneName();
    if (out.endScene != "Victory" && out.endScene != "Menu") {
        error = "the ladder ended in \"" + out.endScene + "\", not in \"Victory\" or \"Menu\"";
        return false;
    }
    walk.Frames(kSettleFrames);  // the victory scene counts the ladder when it opens
    out.outcome = out.endScene == "Victory" ? "victory" : "lost";
    out.victories = prefs.Victory() - victoriesBefore;
    return true;
}

std::string ArcadeFightLine(const ArcadeFight& f) {
    return "{\"step\":" + std::to_string(f.step) + ",\"opponent\":" + std::to_string(f.opponent) +
           ",\"stage\":" + std::to_string(f.stage) + ",\"level\":" + std::to_string(f.level) + ",\"result\":\"" +
           f.result + "\",\"rounds\":{\"player\":" + std::to_string(f.roundsPlayer) +
           ",\"enemy\":" + std::to_string(f.roundsEnemy) + "},\"seconds\":" + Fixed(f.seconds) + "}";
}

std::string ArcadeSeriesLine(const ArcadeResult& r, const ArcadeOptions& o) {
    int won = 0;
    for (const ArcadeFight& f : r.fights) won += f.result == "won" ? 1 : 0;
    return "{\"series\":\"arcade\",\"outcome\":\"" + r.outcome + "\",\"fightsWon\":" + std::to_string(won) +
           ",\"end\":\"" + r.endScene + "\",\"victoriesAdded\":" + std::to_string(r.victories) +
           ",\"player\":" + std::to_string(o.player) + ",\"p1Level\":" + std::to_string(o.pilotLevel) +
           ",\"seed\":" + std::to_string(o.seed) + ",\"simulatedSeconds\":" + Fixed(float(r.frames) * kFrame) + "}";
}

}  // namespace kestrune
