// A whole Arcade ladder headless, through the game's own scenes: "CharacterSelect" (the fighter's
// button, then confirm), then for every step the ladder screen "ReadyGame" (its fight button) and
// the fights in "Gameplay", the local fighter driven by a LocalPilot and the opponent by its AI at
// the ladder's level, until "Victory" or a lost match's return to "Menu". One record per fight and
// one for the series; same options and seed, same records. Depends on World, the screens'
// controllers, the match controller and LocalPilot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrune {

class World;

struct ArcadeOptions {
    int player = 0;      // the local fighter's character, 0..15
    int pilotLevel = 3;  // the level of the computer player at the local fighter's controls, 1..5
    uint64_t seed = 1;
};

struct ArcadeFight {
    int step = 0;        // "TotalGame", 1..12
    int opponent = 0;    // "Enemy" + step
    int stage = 0;       // "Stage" as the ladder screen wrote it
    int level = 0;       // the computer opponent's level, 1..5
    std::string result;  // "won" or "lost"
    int roundsPlayer = 0, roundsEnemy = 0;
    float seconds = 0;  // simulated seconds from the fight button to the next screen
};

struct ArcadeResult {
    std::vector<ArcadeFight> fights;
    std::string outcome;   // "victory" (the twelfth fight won) or "lost"
    std::string endScene;  // the scene the series ended in: "Victory" or "Menu"
    int victories = 0;     // "Victory" after the series
    int frames = 0;        // 1/60 s frames stepped in all
};

// False with a reason when a scene or button is missing or a screen does not move on in time.
bool SimulateArcade(World& world, const ArcadeOptions& options, ArcadeResult& out, std::string& error);

// One JSON line each, without the newline.
std::string ArcadeFightLine(const ArcadeFight& fight);
std::string ArcadeSeriesLine(const ArcadeResult& result, const ArcadeOptions& options);

}  // namespace kestrune
