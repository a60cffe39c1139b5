// What the front-end screens around the fights (character select, the ladder screen, the victory
// scene) are built from: the content, one picture gallery and one mesh cache per World, and the
// template options (headless runs build no visual models). Also the pieces those screens share: a
// row of character models, the stage backdrops, pictures drawn by code for buttons and stars.
// Depends on content.h, part_mesh.h, the gallery and the display models.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/part_mesh.h"
#include "frontend/interface_texts.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/picture.h"
#include "scenes/display_model.h"
#include "scenes/portrait_gallery.h"
#include "scenes/template_hooks.h"

namespace kestrune {

class Button;
class GameObject;
class Text;
class UINavigation;
class World;

struct FrontSceneKit {
    std::shared_ptr<const Content> content;
    std::shared_ptr<PortraitGallery> gallery;
    std::shared_ptr<PartMeshes> meshes;
    TemplateOptions options;
};

// Registers "CharacterSelect", "ReadyGame" and "Victory". Call once per World.
void RegisterFrontEndScenes(World& world, std::shared_ptr<const Content> content, const TemplateOptions& options);

// One model per character, hidden, standing at `position` turned `yawDegrees` about y (0 faces +z).
std::vector<Ref<GameObject>> AddCharacterModels(World& world, const FrontSceneKit& kit, DisplaySide side,
                                                const std::string& prefix, Vector3 position, float yawDegrees);
// Every stage from its template, hidden: the screen shows the chosen one behind its models.
std::vector<Ref<GameObject>> AddStageBackdrops(World& world, const FrontSceneKit& kit);
std::vector<std::string> CharacterNames(const Content& content);
std::vector<std::string> StageNames(const Content& content);

// The label shows interface text `id` in the player's language, and follows a change of it.
Text& Localized(Text& label, TextId id);
Button& Localized(Button& button, TextId id);  // its label
// Text `id` in the language chosen now, for texts a controller writes (a label's empty state).
std::string InterfaceText(const World& world, TextId id);

// The button named `name` at or below `root`; null when there is none.
Button* FindButton(GameObject& root, const std::string& name);
// The exit panel of MakeExitPanel as a navigation panel: its two buttons, back = stay.
void AddExitPanelNavigation(UINavigation& navigation, GameObject& exitPanel);

// A rounded frame of `size` pixels: `fill` inside a `border` rim (the character buttons' backgrounds).
PicturePtr MakeFramePicture(const std::string& name, int size, Color fill, Color border);
// A five-pointed star in `color` on a clear ground.
PicturePtr MakeStarPicture(const std::string& name, int size, Color color);

}  // namespace kestrune
