// The game's own component classes, registered by name in a World (templates, scenario files and
// the inspector name them), and the fighter controllers a fighter template gets: Player on the
// local fighter, Enemy with a switched-off AI on the opponent, both controllers online.
// Depends on the fighter, computer, match and front-end controllers.
#pragma once

namespace kestrune {

class GameObject;
class World;

void RegisterGameTypes(World& world);

struct ControllerSet {
    bool player = false;
    bool enemy = false;
    bool computer = false;  // the AI, added switched off: the match controller turns it on
    bool network = false;   // the online template's smoothing of position and body velocity
};
void AttachFighterControllers(GameObject& fighter, const ControllerSet& set);
// The flight of a thrown weapon template.
void AttachThrowWeapon(GameObject& weapon);

}  // namespace kestrune
