// Registering the content's templates and component classes.
#include "scenes/content_templates.h"

#include "content/fighter_skin.h"
#include "content/part_mesh.h"
#include "content/stage_look.h"
#include "fighters/list_combo.h"
#include "fighters/status_character.h"
#include "platform/world.h"
#include "scenes/effect_templates.h"
#include "scenes/fighter_template.h"
#include "scenes/stage_template.h"
#include "scenes/throw_weapon_template.h"

namespace kestrune {

// Turns the content's characters and stages into named factories that the World can instantiate
// later. Registration only stores closures, and no object is built until a template is asked for
// by name. Each closure shares ownership of the content, and where the builder needs them also the
// mesh cache and the attachers, so these outlive the call that registered them. The name functions
// are also used by the object builders and by the fighter's field values, which keeps a reference
// by name and its registration spelled alike.
std::string FighterTemplateName(FighterSide side, int character) {
    const char* prefix = side == FighterSide::Local ? "Player" : side == FighterSide::Opponent ? "Enemy" : "Online";
    return prefix + std::to_string(character);
}

std::string StageTemplateName(int stage) { return "Stage" + std::to_string(stage); }

std::string ThrowWeaponTemplateName(int character, bool opponentSide) {
    // The parentheses are needed because + binds tighter than ?:. Without them the number would be
    // added only to the player prefix. Character 4 on the opponent's side gives
    // "ThrowWeaponEnemy4".
    return (opponentSide ? "ThrowWeaponEnemy" : "ThrowWeaponPlayer") + std::to_string(character);
}

std::string SlashTemplateName(int character) { return "SlashVFX" + std::to_string(character); }

std::string HitTemplateName(int character) { return "HitVFX" + std::to_string(character); }

void RegisterContentTemplates(World& world, std::shared_ptr<const Content> content, const TemplateAttachers& attachers,
                              const TemplateOptions& options) {
    // One cache per World, shared by every template of it and alive as long as they are.
    auto meshes = std::make_shared<PartMeshes>();
    // Copied to shared storage because the argument may be the default temporary, which is gone
    // once this call returns, while the closures run later.
    auto hooks = std::make_shared<const TemplateAttachers>(attachers);
    // The closures keep the index and look the character up again by position, so c.index must
    // equal its place in content->characters: the one with index 3 has to sit at characters[3].
    for (const CharacterDef& c : content->characters) {
        const int i = c.index;
        world.templates.Register({HitTemplateName(i), [content, options, i](World& w) -> GameObject& {
                                      return BuildHitEffect(w, content->characters[size_t(i)], options);
                                  }});
        world.templates.Register({SlashTemplateName(i), [content, options, i](World& w) -> GameObject& {
                                      return BuildSlashEffect(w, content->characters[size_t(i)], options);
                                  }});
        // ApplyFighterValues sets throwWeaponGO under this same condition, so a fighter never
        // names a weapon template that was not registered. Keep the two tests in step.
        if (c.throwWeapon)
            for (bool opponent : {false, true})
                world.templates.Register({ThrowWeaponTemplateName(i, opponent),
                                          [content, hooks, meshes, options, i, opponent](World& w) -> GameObject& {
                                              return BuildThrowWeapon(w, *content, i, opponent, *hooks, options,
                                                                      *meshes);
                                          }});
        for (FighterSide side : {FighterSide::Local, FighterSide::Opponent, FighterSide::Online})
            world.templates.Register(
                {FighterTemplateName(side, i), [content, hooks, meshes, options, i, side](World& w) -> GameObject& {
                     return BuildFighter(w, *content, i, side, *hooks, options, *meshes);
                 }});
    }
    for (const StageDef& s : content->stages) {
        // As with characters, the stage's index must be its position in content->stages.
        const int i = s.index;
        world.templates.Register({StageTemplateName(i), [content, meshes, options, i](World& w) -> GameObject& {
                                      return BuildStage(w, *content, i, options, *meshes);
                                  }});
    }
}

void RegisterContentTypes(World& world) {
    for (const TypeInfo* type : {&StatusCharacter::StaticType(), &ListCombo::StaticType(), &FighterSkin::StaticType(),
                                 &StageLook::StaticType()})
        world.types.Register(*type);
}

}  // namespace kestrune
