// Everything a World needs before it can load the game's scenes: the game's component types by
// name (templates, scenario files and the inspector name them), the content's templates with the
// fighter controllers attached (Player on the local fighter, Enemy and a switched-off AI on the
// opponent, both controllers online), the scenes around a fight and the "Gameplay" scene.
// Depends on the game's controllers, the content's template builders and the scene builders.
#pragma once

#include <memory>

#include "content/template_hooks.h"

namespace kestrune {

struct Content;
class World;

void RegisterGameTypes(World& world);
// What the fighter templates get beside the content's own components.
TemplateAttachers FighterControllers();
// RegisterGameTypes, the content's templates (with FighterControllers), RegisterFlowScenes and
// RegisterGameplayScene. Headless runs pass options with visualModel off.
void RegisterGame(World& world, std::shared_ptr<const Content> content, const TemplateOptions& options = {});

}  // namespace kestrune
