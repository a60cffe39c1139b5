// Headless computer-vs-computer matches: a best-of-three "VersusComputer" match played through the
// game's own "Gameplay" scene at fixed 1/60 s frames, the local fighter driven by a LocalPilot and
// the opponent by its AI, with one record per round (winner, how it ended, HP, seconds, hits,
// skills, defense skills). Same options and seed, same records. Depends on World, the match
// controller, the fighters and LocalPilot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrune {

class World;

struct SimulationOptions {
    int player = 0;      // the local fighter's character, 0..15
    int enemy = 1;       // the opponent's character, 0..15
    int stage = 0;       // 0..6
    int level = 3;       // the computer opponent's level, 1..5
    int pilotLevel = 3;  // the level of the computer player at the local fighter's controls, 1..5
    uint64_t seed = 1;   // match i of a series plays from seed + i
};

// What one side did in a round.
struct SideCounts {
    int hits = 0;           // hits landed, blocked ones included
    int skills = 0;         // entries into the Skill
    int defenseSkills = 0;  // entries into the defense skill
};

struct RoundResult {
    int match = 0;                    // 1-based
    int round = 0;                    // 1-based
    std::string winner;               // "player", "enemy" or "none" (no round was scored)
    std::string ended;                // "knockout" or "time"
    float playerHP = 0, enemyHP = 0;  // at the end of the round
    float seconds = 0;                // of the round clock
    SideCounts player, enemy;
};

struct MatchResult {
    int match = 0;       // 1-based
    std::string winner;  // "player" or "enemy"
    int roundsPlayer = 0, roundsEnemy = 0;
    std::vector<RoundResult> rounds;
    int frames = 0;  // 1/60 s frames stepped, the rounds' openings and scene changes included
};

// Plays match `index` (0-based) of a series in `world`, which must hold the game's scenes and
// templates. Leaves the World in the scene the match ended in. False with a reason when it cannot
// finish: no "Gameplay" scene, no fighters, or no result within ten simulated minutes.
bool SimulateMatch(World& world, const SimulationOptions& options, int index, MatchResult& out, std::string& error);

// One JSON line each, without the newline.
std::string RoundLine(const RoundResult& round);
std::string MatchLine(const MatchResult& match, const SimulationOptions& options);
std::string SeriesLine(const std::vector<MatchResult>& matches);

}  // namespace kestrune
