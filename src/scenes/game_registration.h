// Everything a World needs before it can load the game's scenes: the game's component types, the
// content's templates with the fighter controllers attached, the scenes around a fight and the
// "Gameplay" scene. Call once per World. Depends on the content's template builders, the scene
// builders and game_types.h.
#pragma once

#include <memory>

#include "scenes/template_hooks.h"

namespace kestrune {

struct Content;
class World;

// What the fighter templates get beside the content's own components.
TemplateAttachers FighterControllers();
struct SoundBank;

// Headless runs pass options with visualModel off. Without `sounds` the effects are synthesized for
// this World; worlds that live side by side can share one bank.
void RegisterGame(World& world, std::shared_ptr<const Content> content, const TemplateOptions& options = {},
                  std::shared_ptr<const SoundBank> sounds = {});

}  // namespace kestrune
