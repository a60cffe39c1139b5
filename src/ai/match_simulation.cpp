// Headless matches through the "Gameplay" scene, watched round by round.
#include "ai/match_simulation.h"

#include <cinttypes>
#include <cstdio>

#include "ai/local_pilot.h"
#include "fighters/animation_names.h"
#include "fighters/enemy.h"
#include "fighters/player.h"
#include "fighters/status_character.h"
#include "match/game_manager.h"
#include "platform/animator.h"
#include "platform/world.h"
#include "state/game_prefs.h"

namespace kestrune {

namespace {

// Plays whole matches in the fight scene and reports them by round, match and series.
// SimulateMatch seeds the world, writes the prefs and then repeats pilot, step, look; a RoundWatch
// gathers hits, skills and health while a round runs. A new GameManager means the scene was loaded
// again for another round, and a different active scene means the match is over. A round's winner
// is read from the score prefs, which outlast the scene, so each round is finished before the next
// one is begun.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrameLimit = 60 * 60 * 10;  // ten simulated minutes for one match
constexpr const char* kFightScene = "Gameplay";

// The pilot draws from its own stream, so the opponent's draws do not depend on how it plays.
uint64_t PilotSeed(uint64_t matchSeed) { return matchSeed * 6364136223846793005ull + 1442695040888963407ull; }

// Follows one round (one load of the fight scene) from its first frame to its end.
class RoundWatch {
public:
    // False before the first Begin as well, so the first GameManager seen starts round 1.
    bool Watching(const GameManager* gm) const { return match_ && match_.Get() == gm; }
    bool active() const { return active_; }

    // Everything from the round before is wiped here, so Finish must have been called for it
    // first.
    void Begin(GameManager& gm, int matchNumber, int roundNumber) {
        *this = RoundWatch();
        match_ = &gm;
        active_ = true;
        GamePrefs prefs(gm.world());
        // The scores as the round begins; Finish finds the winner by which of them has grown.
        scorePlayer_ = prefs.ScorePlayer();
        scoreEnemy_ = prefs.ScoreEnemy();
        clockStart_ = gm.timeGameplay;
        result_.match = matchNumber;
        result_.round = roundNumber;
        // The bones are for the eye only; the simulation runs without them.
        for (Fighter* f : {static_cast<Fighter*>(gm.player.Get()), static_cast<Fighter*>(gm.enemy.Get())})
            if (f && f->animator) f->animator->animateBones = false;
    }

    void AfterFrame(GameManager& gm) {
        Player* p = gm.player.Get();
        Enemy* e = gm.enemy.Get();
        // After the end has been recorded the round is frozen, so later frames add no hits and do
        // not change health or time.
        if (ended_ || !p || !e) return;
        // Counted before the end is checked, so the blow that decides the round is included.
        Count(*p, player_, result_.player);
        Count(*e, enemy_, result_.enemy);
        if (gm.statusGame != StatusGame::End) return;
        ended_ = true;
        result_.playerHP = p->statusCharacter ? p->statusCharacter->currentHP : 0;
        result_.enemyHP = e->statusCharacter ? e->statusCharacter->currentHP : 0;
        // The fight clock runs down, so the time played is start minus now: from 60 to 42.5 is
        // 17.5 seconds.
        result_.seconds = clockStart_ - gm.timeGameplay;
        result_.ended = result_.playerHP <= 0 || result_.enemyHP <= 0 ? "knockout" : "time";
    }

    // The scene is being left: the round was scored by now.
    RoundResult Finish(World& world) {
        GamePrefs prefs(world);
        bool playerScored = prefs.ScorePlayer() > scorePlayer_;
        bool enemyScored = prefs.ScoreEnemy() > scoreEnemy_;
        // If neither score has grown since Begin, the round is reported with "none".
        result_.winner = playerScored ? "player" : enemyScored ? "enemy" : "none";
        if (result_.ended.empty()) result_.ended = "time";
        active_ = false;
        return result_;
    }

private:
    struct Seen {
        int combo = 0;
        bool inSkill = false;
        bool inDefenseSkill = false;
    };

    // Hits from the attacker's combo counter: it grows by one per hit and drops to 0 when a combo
    // times out, which never happens in the frame of a hit.
    static void Count(const Fighter& f, Seen& seen, SideCounts& counts) {
        // A counter going from 3 to 5 adds 2 hits, and from 5 to 0 adds none. From 5 to 1 it was
        // reset and has grown again, so the new value 1 is added.
        int combo = f.countCombo;
        counts.hits += combo >= seen.combo ? combo - seen.combo : combo;
        seen.combo = combo;
        // Only the step into the state counts, so a skill that lasts 40 frames is one skill.
        bool skill = f.IsInState(anim::kSkill);
        if (skill && !seen.inSkill) ++counts.skills;
        seen.inSkill = skill;
        bool defense = f.IsInState(anim::kDefenseSkill);
        if (defense && !seen.inDefenseSkill) ++counts.defenseSkills;
        seen.inDefenseSkill = defense;
    }

    Ref<GameManager> match_;
    bool active_ = false;
    bool ended_ = false;
    int scorePlayer_ = 0, scoreEnemy_ = 0;
    float clockStart_ = 0;
    Seen player_, enemy_;
    RoundResult result_;
};

// Must run before the fight scene is loaded, which starts from these values. The scores are set to
// 0 so that a match does not carry on from the one before.
void WriteMatchPrefs(World& world, const SimulationOptions& o) {
    GamePrefs prefs(world);
    prefs.SetModeGame("VersusComputer");
    prefs.SetMainIDSkin(o.player);
    prefs.SetEnemy(o.enemy);
    prefs.SetStage(o.stage);
    prefs.SetLevelAI(o.level);
    prefs.SetSkinPlayer(0);
    prefs.SetSkinEnemy(0);
    prefs.SetScorePlayer(0);
    prefs.SetScoreEnemy(0);
    // Headless and silent: no sound objects are made for the fight's effects or music.
    prefs.SetEffectSoundVolume(0);
    prefs.SetBackgroundSoundVolume(0);
}

std::string Fixed(float value, int decimals) {
    // Large enough for any finite float with up to three decimals: a sign, 39 digits, the point,
    // the decimals and the ending zero take 45 characters.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, double(value));
    return buffer;
}

std::string Pair(const char* name, int player, int enemy) {
    return "\"" + std::string(name) + "\":{\"player\":" + std::to_string(player) +
           ",\"enemy\":" + std::to_string(enemy) + "}";
}

}  // namespace

bool SimulateMatch(World& world, const SimulationOptions& options, int index, MatchResult& out, std::string& error) {
    if (!world.scenes.Find(kFightScene)) {
        error = "the game has no \"Gameplay\" scene";
        return false;
    }
    out = MatchResult();
    out.match = index + 1;
    // Each match gets its own seed, so it can be replayed alone: seed 7 with index 2 is match 3
    // and runs on seed 9.
    uint64_t matchSeed = options.seed + uint64_t(index);
    world.random.Seed(matchSeed);
    world.time.timeScale = 1;
    WriteMatchPrefs(world, options);
    // A new pilot for each match, so no held key, plan or random state passes from one match to
    // the next.
    LocalPilot pilot(options.pilotLevel, PilotSeed(matchSeed));
    world.LoadSceneNow(kFightScene);

    RoundWatch watch;
    for (int frame = 0; frame < kFrameLimit; ++frame) {
        pilot.BeforeFrame(world);
        world.Step(kFrame);
        ++out.frames;
        // The manager is looked for only while the fight scene is active; null therefore means
        // that the scene was left.
        GameManager* gm = world.activeSceneName() == kFightScene ? world.GetInstance<GameManager>() : nullptr;
        if (gm && !watch.Watching(gm)) {
            // The reloaded scene shows that the last round is over. It is stored before Begin,
            // which also takes the new round's number from the list's size.
            if (watch.active()) out.rounds.push_back(watch.Finish(world));
            if (!gm->player || !gm->enemy) {
                error = "the fight scene made no fighters (character " + std::to_string(options.player) + " against " +
                        std::to_string(options.enemy) + ")";
                return false;
            }
            watch.Begin(*gm, out.match, int(out.rounds.size()) + 1);
        }
        if (gm) {
            watch.AfterFrame(*gm);
            continue;
        }
        // The fight scene is gone: the match is decided.
        if (watch.active()) out.rounds.push_back(watch.Finish(world));
        GamePrefs prefs(world);
        out.roundsPlayer = prefs.ScorePlayer();
        out.roundsEnemy = prefs.ScoreEnemy();
        out.winner = out.roundsPlayer >= out.roundsEnemy ? "player" : "enemy";
        return true;
    }
    error = "match " + std::to_string(out.match) + " had no result after ten simulated minutes";
    return false;
}

std::string RoundLine(const RoundResult& r) {
    return "{\"match\":" + std::to_string(r.match) + ",\"round\":" + std::to_string(r.round) + ",\"winner\":\"" +
           r.winner + "\",\"ended\":\"" + r.ended + "\",\"hp\":{\"player\":" + Fixed(r.playerHP, 2) +
           ",\"enemy\":" + Fixed(r.enemyHP, 2) + "},\"seconds\":" + Fixed(r.seconds, 2) + "," +
           Pair("hits", r.player.hits, r.enemy.hits) + "," + Pair("skills", r.player.skills, r.enemy.skills) + "," +
           Pair("defenseSkills", r.player.defenseSkills, r.enemy.defenseSkills) + "}";
}

std::string MatchLine(const MatchResult& m, const SimulationOptions& o) {
    return "{\"match\":" + std::to_string(m.match) + ",\"winner\":\"" + m.winner + "\"," +
           Pair("rounds", m.roundsPlayer, m.roundsEnemy) + ",\"player\":" + std::to_string(o.player) +
           ",\"enemy\":" + std::to_string(o.enemy) + ",\"stage\":" + std::to_string(o.stage) +
           ",\"level\":" + std::to_string(o.level) + ",\"p1Level\":" + std::to_string(o.pilotLevel) +
           ",\"seed\":" + std::to_string(o.seed + uint64_t(m.match - 1)) +
           ",\"simulatedSeconds\":" + Fixed(float(m.frames) / 60.0f, 2) + "}";
}

// Matches not won by the player count for the enemy, so the two always add up to the total. Three
// wins in four matches give a rate of 0.750, and an empty list gives 0 instead of dividing by
// zero.
std::string SeriesLine(const std::vector<MatchResult>& matches) {
    int player = 0;
    for (const MatchResult& m : matches) player += m.winner == "player" ? 1 : 0;
    int enemy = int(matches.size()) - player;
    float rate = matches.empty() ? 0.0f : float(player) / float(matches.size());
    return "{\"matches\":" + std::to_string(matches.size()) + "," + Pair("wins", player, enemy) +
           ",\"playerWinRate\":" + Fixed(rate, 3) + "}";
}

}  // namespace kestrune
