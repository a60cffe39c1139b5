// Builds a fighter template's object for one character and side: the body (Rigidbody and its
// BoxCollider), StatusCharacter and ListCombo with the character's values, the Animator with the
// shared graph (booleans locally and online, triggers for the offline opponent) over the
// character's clips, the children "RootPosition", "BoxAttack", "BoxDamaged", "BoxDefender" with
// their colliders, the effect and weapon anchors, the two cinematic cameras, the procedural model,
// and the side's tags and layers (local and online 10 / 9 with "BoxDamagedPlayer" and
// "BoxDefenderPlayer"; opponent 12 / 11, tagged "Enemy", "BoxDamagedEnemy", "BoxDefenderEnemy").
// Then the attachers run and the controllers get the character's values by name.
// Depends on content.h, template_hooks.h, part_mesh.h and the engine's components.
#pragma once

#include "content/content.h"
#include "content/part_mesh.h"
#include "scenes/template_hooks.h"

namespace kestrune {

class GameObject;
class World;

// Layers of the two sides' bodies and attack boxes.
inline constexpr int kLocalBodyLayer = 10;
inline constexpr int kLocalAttackLayer = 9;
inline constexpr int kOpponentBodyLayer = 12;
inline constexpr int kOpponentAttackLayer = 11;

// The template's own pose: local and online at the local start (x -3, facing +x), the opponent at
// the mirrored start facing -x.
Vector3 FighterStartPosition(const Content& content, FighterSide side);
Quaternion FighterStartRotation(const Content& content, FighterSide side);

GameObject& BuildFighter(World& world, const Content& content, int character, FighterSide side,
                         const TemplateAttachers& attachers, const TemplateOptions& options, PartMeshes& meshes);

// Writes the character's values into every fighter controller on `root` by field name: speeds,
// knockdown attack, effect templates, anchors, cinematic cameras, and the thrown weapon template of
// the controller's side (a Player component throws "ThrowWeaponPlayer<n>", an Enemy component
// "ThrowWeaponEnemy<n>"). A controller without such a field is left alone.
void ApplyFighterValues(World& world, GameObject& root, const CharacterDef& character);

}  // namespace kestrune
