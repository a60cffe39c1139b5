// The developer's test entry ("TestEntry": fighter, opponent, stage and death fields and a start
// button, ReadyForGameplay) and the fight it starts, "GameplayTest" (build index 7): the offline
// fight with the typed fighter, opponent and stage; a death field of "1", "true" or "yes" plays a
// normal match, anything else a Training round where nobody dies. Depends on the front-end
// components and the registered "Gameplay" scene.
#pragma once

#include <string>

namespace kestrune {

class World;

// True for "1", "true" or "yes" (any case).
bool DeathFieldOn(const std::string& text);
// Call after the "Gameplay" scene is registered.
void RegisterTestScenes(World& world);

}  // namespace kestrune
