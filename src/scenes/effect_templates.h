// The spawned effect templates: the hit spark ("HitVFX", a burst of glowing shards) and one slash
// per character ("SlashVFX<n>", an arc in the colour of the character's first skin's accent).
// Both put their shape on child 0, which an EffectPulse animates. Depends on content.h,
// part_mesh.h and template_hooks.h.
#pragma once

#include "content/content.h"
#include "content/part_mesh.h"
#include "scenes/template_hooks.h"

namespace kestrune {

class GameObject;
class World;

GameObject& BuildHitEffect(World& world, const TemplateOptions& options, PartMeshes& meshes);
GameObject& BuildSlashEffect(World& world, const CharacterDef& character, const TemplateOptions& options,
                             PartMeshes& meshes);

}  // namespace kestrune
