// Registers the content's templates in a World, by name:
//   "Player0" .. "Player15"   the local fighter of each character (offline)
//   "Enemy0" .. "Enemy15"     the opponent fighter of each character (offline)
//   "Online0" .. "Online15"   the online fighter of each character (both controllers)
//   "Stage0" .. "Stage6"      the stages (built inactive: the match controller activates one)
//   "ThrowWeaponPlayer<n>", "ThrowWeaponEnemy<n>"  the thrown weapon of character n, per side
//   "HitVFX<n>", "SlashVFX<n>" character n's hit spark and slash
// The templates share the content (read-only) and one mesh cache. Depends on content.h and the
// template builders.
#pragma once

#include <memory>
#include <string>

#include "content/content.h"
#include "scenes/template_hooks.h"

namespace kestrune {

class World;

std::string FighterTemplateName(FighterSide side, int character);
std::string StageTemplateName(int stage);
std::string ThrowWeaponTemplateName(int character, bool opponentSide);
std::string SlashTemplateName(int character);
std::string HitTemplateName(int character);

void RegisterContentTemplates(World& world, std::shared_ptr<const Content> content,
                              const TemplateAttachers& attachers = {}, const TemplateOptions& options = {});

// The content's own component classes (FighterSkin, StageLook) and the fighter data
// components (StatusCharacter, ListCombo), by name for templates and scenario files.
void RegisterContentTypes(World& world);

}  // namespace kestrune
