// Builds a stage's object ("Stage<n>", inactive until the match controller activates it): the
// floor and the two arena walls (static colliders the fighters cannot pass), the floor planks,
// backdrop and props as meshes, the stage's sun (a directional light) and its StageLook.
// Depends on content.h, part_mesh.h and template_hooks.h.
#pragma once

#include "content/content.h"
#include "content/part_mesh.h"
#include "scenes/template_hooks.h"

namespace kestrune {

class GameObject;
class World;

GameObject& BuildStage(World& world, const Content& content, int stage, const TemplateOptions& options,
                       PartMeshes& meshes);

}  // namespace kestrune
