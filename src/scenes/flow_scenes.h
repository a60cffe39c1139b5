// The pieces every scene of the game holds, and the main menu "Menu" in its first form: a menu controller that fades the scene in and offers
// the back key's exit panel, the run's sound manager and advertising, and a title saying which
// screen this is, so the flow between scenes can be followed. Depends on the front-end controllers.
#pragma once

#include <memory>
#include <string>

#include "platform/audio_clip.h"

namespace kestrune {

class GameObject;
class Menu;
class MenuSound;
class World;
struct SoundBank;

// The sounds the run's scenes are made with. Without a bank, one is synthesized for the World.
struct RunSounds {
    std::shared_ptr<const SoundBank> bank;
    AudioClipPtr menuMusic;  // null: the menu music object is made, silent
};

// Registers the run's sound manager ("SoundManager", with the clicks), the one-shot sound templates
// ("SoundJump", "SoundGunHit", "SoundCoin"), the menu music ("MenuSound") and the scenes "Menu",
// "ReadyGame" and "Victory" in their first forms (the front-end scenes replace them). Call once per World, with RegisterGameplayScene.
void RegisterFlowScenes(World& world, RunSounds sounds = {});

// The menu music for a front-end scene that starts it (the main menu): its MenuSound keeps playing
// through the front-end scenes and a later copy removes itself.
void AddMenuMusic(World& world);

// The sound manager and the advertising requests of the run: built in every scene, the first copy
// of each survives scene loads and later copies remove themselves.
void AddRunServices(World& world);

// The scene's menu controller with its fade overlay (on a canvas above everything else).
// `exitPanel` becomes its `panelExitGame` (in fight scenes also the pause panel).
Menu& AddMenu(World& world, GameObject* exitPanel);

// The exit panel of a screen without a fight ("PanelExitGame", hidden): back to the main menu
// ("ButtonMainMenu") or stay ("ButtonClose").
GameObject& MakeExitPanel(World& world, GameObject& canvas);

// A scene's main camera, tagged "MainCamera", looking along +z; the caller places it.
GameObject& AddMainCamera(World& world, const std::string& name);

}  // namespace kestrune
