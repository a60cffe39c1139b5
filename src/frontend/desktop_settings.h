// DesktopSettings: the settings a desktop player expects beside the graphics presets: fullscreen,
// window size, vertical sync, a frame-rate cap, the render scale, when the on-screen controls show,
// the language and the frame-rate readout. Each is a button that steps through its choices, stores
// the choice and applies it at once. ApplyDesktopSettings puts the stored ones in force as a scene
// starts. Depends on behaviour.h, text.h, graphics.h and the settings' preference keys.
#pragma once

#include <string>

#include "frontend/interface_texts.h"
#include "platform/behaviour.h"
#include "platform/object.h"

namespace kestrune {

class Text;
class World;

enum class TouchControlsMode { Auto, Always, Never };

TouchControlsMode StoredTouchControls(const World& world);
float StoredRenderScale(const World& world);  // 0.5 .. 1
// The text of `id` in the chosen language (English when no LocalizeText runs).
std::string Localized(const World& world, TextId id);
// The fullscreen choice of the settings, for the window the game opens with.
bool StoredFullscreen(const World& world);
// Vertical sync, the frame-rate cap and the render scale from the preferences, as a scene starts.
// Fullscreen is left as the window has it: F11 and --fullscreen hold across scene loads.
void ApplyDesktopSettings(World& world);

class DesktopSettings : public Behaviour {
    KESTRUNE_COMPONENT(DesktopSettings)
public:
    static constexpr int kFrameRateCaps[] = {0, 30, 60, 120, 144, 240};
    struct WindowSize {
        int width, height;
    };
    static constexpr WindowSize kWindowSizes[] = {{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}};

    Ref<Text> fullscreenText, windowSizeText, vsyncText, frameRateCapText, renderScaleText, touchControlsText,
        languageText, showFpsText;

    void ToggleFullscreen();
    void NextWindowSize();
    void ToggleVSync();
    void NextFrameRateCap();
    void NextRenderScale();
    void NextTouchControls();
    void NextLanguage();
    void ToggleShowFPS();

    void Start() override;
    void Update() override;
    void RefreshLabels();

private:
    void Done();
    bool shownFullscreen_ = false;
};

}  // namespace kestrune
