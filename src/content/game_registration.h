// Everything a World needs before it can load the game's scenes: the game's component types by
// name (templates, scenario files and the inspector name them), the scenes around a fight and the
// "Gameplay" scene. The content's own templates (fighters, stages, effects) are registered by the
// content's template builders. Depends on the game's controllers and the scene builders.
#pragma once

namespace kestrune {

struct Content;
class World;

void RegisterGameTypes(World& world);
// RegisterGameTypes, RegisterFlowScenes and RegisterGameplayScene(content).
void RegisterGame(World& world, const Content& content);

}  // namespace kestrune
