// The thrown weapon templates ("ThrowWeaponPlayer<n>" on layer 9 and "ThrowWeaponEnemy<n>" on
// layer 11, so an evading fighter's pass-through also lets the other side's weapon by): a kinematic
// body with a trigger box and the weapon's parts. The attachers add the flight component; the
// builder then writes the character's speedRotate, speedMove and typeMovement into it by name.
// Depends on content.h, part_mesh.h and template_hooks.h.
#pragma once

#include "content/content.h"
#include "content/part_mesh.h"
#include "scenes/template_hooks.h"

namespace kestrune {

class GameObject;
class World;

GameObject& BuildThrowWeapon(World& world, const Content& content, int character, bool opponentSide,
                             const TemplateAttachers& attachers, const TemplateOptions& options, PartMeshes& meshes);

}  // namespace kestrune
