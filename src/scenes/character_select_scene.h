// The scene "CharacterSelect": its layout, models, pictures and controllers.
// Depends on the front-end kit (front_scene_kit.h) and the UI builders.
#pragma once

namespace kestrune {

class World;
struct FrontSceneKit;

void BuildCharacterSelectScene(World& world, const FrontSceneKit& kit);

}  // namespace kestrune
