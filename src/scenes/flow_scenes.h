// The pieces every scene of the game holds, and the main menu "Menu" in its first form: a menu controller that fades the scene in and offers
// the back key's exit panel, the run's sound manager and advertising, and a title saying which
// screen this is, so the flow between scenes can be followed. Depends on the front-end controllers.
#pragma once

#include <string>

namespace kestrune {

class GameObject;
class Menu;
class World;

// Registers the one-shot sound templates ("SoundJump", "SoundGunHit", "SoundCoin") and the scenes
// "Menu", "ReadyGame" and "Victory". Call once per World, with RegisterGameplayScene.
void RegisterFlowScenes(World& world);

// The sound manager and the advertising requests of the run: built in every scene, the first copy
// of each survives scene loads and later copies remove themselves.
void AddRunServices(World& world);

// The scene's menu controller with its fade overlay (on a canvas above everything else).
// `exitPanel` becomes its `panelExitGame` (in fight scenes also the pause panel).
Menu& AddMenu(World& world, GameObject* exitPanel);

// A scene's main camera, tagged "MainCamera", looking along +z; the caller places it.
GameObject& AddMainCamera(World& world, const std::string& name);

}  // namespace kestrune
// The exit panel of a screen without a fight ("PanelExitGame", hidden): back to the main menu
// ("ButtonMainMenu") or stay ("ButtonClose").
GameObject& MakeExitPanel(World& world, GameObject& canvas);

