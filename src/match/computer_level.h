// The computer opponent's level for a fight: the Arcade ladder table (ladder step 1..12) and the
// "VersusComputer" choice (1..5), and the switch that enables the opponent's computer controller and
// writes its level. Depends on fighter_enums.h and the AI component.
#pragma once

#include <optional>

#include "fighters/fighter_enums.h"

namespace kestrune {

class GameObject;

// Level1, Level2, Level3, Level3, Level4, Level4, then Level5 from step 7 to 12; none otherwise.
std::optional<LevelAI> ArcadeLevel(int totalGame);
// 1..5 -> Level1..Level5; none otherwise.
std::optional<LevelAI> VersusLevel(int storedLevel);

// Enables or disables the "AI" component of `fighter` and, when given, sets its level. False (with a
// log line) when the fighter carries no computer controller.
bool SetUpComputerOpponent(GameObject& fighter, bool enable, std::optional<LevelAI> level);

}  // namespace kestrune
