// The fight HUD of the "Gameplay" scene, laid out on the 1920 x 1080 reference canvas and wired into
// the match controller's fields: both sides' HP bars (890 x 32) over their trailing damage bars,
// mana bars (360 x 23), combo counters, name labels and round-win marks; the round clock and the
// back button; the announcements; the attack buttons and the direction pad; the skill icons.
// Depends on the UI builders and the match controller.
#pragma once

#include <string>

namespace kestrune {

class GameManager;
class GameObject;
class World;

// The HP bar grows from the outer edge of each side, so a bar drains toward its own corner.
void BuildFightHud(World& world, GameObject& canvas, GameManager& gm, const std::string& playerName,
                   const std::string& enemyName);

}  // namespace kestrune
