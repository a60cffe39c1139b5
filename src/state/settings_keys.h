// The preference keys of the desktop settings that go beyond the phone game's catalogue: window,
// frame pacing, render scale, on-screen controls, language, the frame-rate readout, the game's page
// and the key and pad bindings. All start with "Kestrune" so they never meet a key of the catalogue.
#pragma once

#include <string>

namespace kestrune::pref {

inline constexpr const char* kGamePageUrl = "KestruneGamePageUrl";      // string; empty: the README
inline constexpr const char* kLanguage = "KestruneLanguage";            // int: 0 English, 1 Chinese
inline constexpr const char* kShowFPS = "KestruneShowFPS";              // int 0/1
inline constexpr const char* kFullscreen = "KestruneFullscreen";        // int 0/1
inline constexpr const char* kWindowSize = "KestruneWindowSize";        // string "WxH"; empty: as started
inline constexpr const char* kVSyncOff = "KestruneVSyncOff";            // int 0/1 (0, the default: vsync on)
inline constexpr const char* kFrameRateCap = "KestruneFrameRateCap";    // int frames per second, 0 none
inline constexpr const char* kRenderScale = "KestruneRenderScale";      // float 0.5..1; 0 (unset): 1
inline constexpr const char* kTouchControls = "KestruneTouchControls";  // int 0 auto, 1 always, 2 never
inline constexpr const char* kPlayerName = "KestrunePlayerName";        // string typed in the menu; empty: none

// "KestruneKey" + action name: the key of an action ("D", "Space"); "KestrunePad" + action name:
// its pad button ("PadA"). Empty: the action's default.
std::string KeyBindingKey(const std::string& action);
std::string PadBindingKey(const std::string& action);

}  // namespace kestrune::pref
