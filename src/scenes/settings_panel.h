// The settings panel, the same in the main menu and in the fight's pause: three pages (graphics:
// the presets, the five effects and anti-aliasing; display and sound: the two volumes, window,
// pacing, render scale, on-screen controls, language and the frame-rate readout; controls: a key
// and a pad button for each action), a close button, and its rows in the scene's navigation.
// Depends on the settings controllers, the navigation and the UI builders.
#pragma once

#include <vector>

#include "platform/post_process_profile.h"

namespace kestrune {

class Button;
class GameObject;
class SettingQuality;
class Text;
class UINavigation;
class World;

struct SettingsPanel {
    GameObject* panel = nullptr;  // hidden until opened
    Button* close = nullptr;
    SettingQuality* quality = nullptr;
};

// `normalTimeScaleOnClose` false over a paused fight: closing returns to the pause, still paused.
SettingsPanel BuildSettingsPanel(World& world, GameObject& canvas, UINavigation& navigation,
                                 const std::vector<PostProcessProfilePtr>& profiles, bool normalTimeScaleOnClose);

// A label whose text comes from the run's text lists (SetupLocalize).
void Localize(Text& label, int textId);

}  // namespace kestrune
