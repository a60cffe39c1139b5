// The character models of the front-end screens (character select, the ladder screen, the victory
// backdrop): the procedural model as child 0 "Body" standing in its idle pose, with the skin
// component on the root. Headless (no visual model) "Body" is empty but still carries the
// character's skins, so the skin count and the stored skins work the same. The root faces its
// parent's +z; the screens turn it. Depends on content.h, part_mesh.h and template_hooks.h.
#pragma once

#include <string>

#include "content/content.h"
#include "content/part_mesh.h"
#include "scenes/template_hooks.h"

namespace kestrune {

class GameObject;
class World;

enum class DisplaySide { Player, Enemy };

GameObject& BuildDisplayModel(World& world, const Content& content, int character, DisplaySide side,
                              const std::string& name, const TemplateOptions& options, PartMeshes& meshes);

}  // namespace kestrune
