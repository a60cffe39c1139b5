// The spawned effect templates, one of each per character in the colour of its first skin's
// accent: the hit spark ("HitVFX<n>", a burst of streaking sparks with a flash and a shock ring)
// and the slash ("SlashVFX<n>", a ribbon swept along the blade's arc that drains and fades). The
// swing's shape follows the grip. Headless they are empty objects that live their second.
// Depends on content.h and template_hooks.h.
#pragma once

#include "content/content.h"
#include "scenes/template_hooks.h"

namespace kestrune {

class GameObject;
class World;

GameObject& BuildHitEffect(World& world, const CharacterDef& character, const TemplateOptions& options);
GameObject& BuildSlashEffect(World& world, const CharacterDef& character, const TemplateOptions& options);

}  // namespace kestrune
