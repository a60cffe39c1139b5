// "Demo": a lit test stage for the window until the game's own scenes exist: a floor and props,
// two figures of about twenty parts, a HUD (bars, texts, a button) and a short synthesised tone.
// The arrow keys (or a gamepad's d-pad / left stick) move the left figure, J (gamepad A) plays the
// tone, 1-5 toggle the five screen effects, 6 cycles multisampling, 7 / 8 lower / raise the render
// scale. Depends on the platform's graphics, UI and audio models.
#pragma once

namespace kestrune {

class World;

// Registers the scene "Demo" (and its controller type) in `world`.
void RegisterDemoScene(World& world);

}  // namespace kestrune
