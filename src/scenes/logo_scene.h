// The start-up logo screen "Logo" (build index 0): a background and the game's mark with its name
// under BackgroundLogo, which loads "Menu" after its fades. Depends on the front-end components.
#pragma once

namespace kestrune {

class World;

void RegisterLogoScene(World& world);

}  // namespace kestrune
