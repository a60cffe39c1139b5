// Front-end character models.
#include "scenes/display_model.h"

#include "content/fighter_model.h"
#include "content/fighter_skin.h"
#include "fighters/skin_character.h"
#include "platform/animator.h"
#include "platform/game_object.h"
#include "platform/world.h"

namespace kestrune {

// Creates a named root, puts under it either the full model with an idling animator or a bare
// "Body" that only holds the skins, and adds SkinCharacter to the root in both cases. The
// character number indexes the content directly, so the caller must pass one in range.
GameObject& BuildDisplayModel(World& w, const Content& content, int character, DisplaySide side,
                              const std::string& name, const TemplateOptions& options, PartMeshes& meshes) {
    const CharacterDef& c = content.characters[size_t(character)];
    GameObject& root = w.CreateObject(name);
    if (options.visualModel) {
        BuildFighterModel(w, root, c, meshes, 0);
        // The fighters' own graph starts in "Idle" and stays there with no parameter set.
        Animator& idle = root.AddComponent<Animator>();
        // Both sides use the local controller, since the side only decides the SkinCharacter type
        // below.
        idle.SetController(content.localController, c.clips);
    } else {
        GameObject& body = w.CreateObject("Body", &root);
        body.AddComponent<FighterSkin>().skins = c.skins;
    }
    root.AddComponent<SkinCharacter>().type =
        side == DisplaySide::Player ? SkinCharacter::SkinType::Player : SkinCharacter::SkinType::Enemy;
    return root;
}

}  // namespace kestrune
