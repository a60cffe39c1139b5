// The procedural fighter model: a small skeleton of bone objects ("Body", "Body/Hips",
// "Body/Hips/Chest/ArmR", ... the bones the clips animate) dressed with about two dozen primitive
// parts (limbs, head, hair, pads, hands, feet, the weapon in the right hand and an off-hand piece),
// each with a MeshRenderer painted from the character's skin palette by a FighterSkin on the root.
// The fight's templates, the character select screen and the ladder screen all build it here.
// Depends on content.h, part_mesh.h and fighter_skin.h.
#pragma once

#include "content/content.h"
#include "content/part_mesh.h"

namespace kestrune {

class FighterSkin;
class GameObject;
class World;

// Builds the model as a child "Body" of `parent` (feet at the parent's origin, facing its +z) in
// skin `skin` (0 when out of range). The FighterSkin sits on the returned object.
GameObject& BuildFighterModel(World& world, GameObject& parent, const CharacterDef& character, PartMeshes& meshes,
                              int skin = 0);

// Builds parts as children of `parent` (one object per part, named `prefix` + index), painted from
// `palette` and registered with `skin` when it is given.
void BuildParts(World& world, GameObject& parent, const std::vector<PartDef>& parts, Vector3 offset,
                const SkinDef& palette, PartMeshes& meshes, const std::string& prefix, FighterSkin* skin);

}  // namespace kestrune
