// What the offline and the online fight scenes build alike: the main camera with its opening move
// and the fight camera, the post-processing volume, the hidden stages, the fight's sounds and the
// match controller wired to all of them. Each scene then sets its own network status and adds its
// HUD and panels. Depends on gameplay_scene.h and the match controller.
#pragma once

#include <string>

#include "frontend/fight_sounds.h"
#include "platform/audio_clip.h"
#include "scenes/gameplay_scene.h"

namespace kestrune {

class GameManager;
class GameObject;
class World;

// Canvas orders of a fight scene. The panels sit above the fades' overlay (100): a pause opened
// during a fade holds the fade, so its panel must still take the clicks that resume or leave.
constexpr int kFightHudCanvasOrder = 0;
constexpr int kFightPanelCanvasOrder = 110;

// The match controller on an object named "GameManager", with the clock, camera, looks, stages
// and running sounds set.
GameManager& BuildFightStage(World& w, const GameplaySceneSetup& setup, const FightSoundNames& sounds,
                             const AudioClipPtr& footsteps, GameObject*& controllerObject);

}  // namespace kestrune
