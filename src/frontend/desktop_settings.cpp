// Window, pacing, scale, controls, language and readout settings.
#include "frontend/desktop_settings.h"

#include <cmath>
#include <cstdio>

#include "frontend/dynamic_resolution.h"
#include "frontend/localize_text.h"
#include "frontend/setup_localize.h"
#include "frontend/sound_manager.h"
#include "platform/graphics.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/world.h"
#include "state/settings_keys.h"

namespace kestrune {

namespace {

// Steps the desktop settings through their choices and keeps three things in agreement: the stored
// preference, the live graphics state and the label on screen. A button handler works out the next
// value from the preference or from the live state, stores it, applies it where there is a live
// counterpart, and ends in Done, which rewrites the labels and plays the click. The free functions
// read the same preferences with fallbacks for unusable values, so scene start-up and the handlers
// agree on what a stored value means.
constexpr float kScaleStep = 0.1f;

// A label the scene leaves unassigned is skipped, so a panel may show just some of the settings.
void SetLabel(const Ref<Text>& label, const std::string& text) {
    if (label) label->text = text;
}

}  // namespace

// Any stored number other than 1 or 2 counts as Auto, so the result is always one of the three
// modes.
TouchControlsMode StoredTouchControls(const World& world) {
    const int v = world.prefs.GetInt(pref::kTouchControls);
    return v == 1 ? TouchControlsMode::Always : v == 2 ? TouchControlsMode::Never : TouchControlsMode::Auto;
}

float StoredRenderScale(const World& world) {
    const float v = world.prefs.GetFloat(pref::kRenderScale);
    // The test is written as a negated range so that NaN, which fails both comparisons, also falls
    // back to full scale.
    if (!(v >= 0.5f && v <= 1.0f)) return 1.0f;  // unset (0) or changed outside the game
    return v;
}

// A running LocalizeText supplies its own lists; without one the built-in table of the chosen
// language serves.
std::string Localized(const World& world, TextId id) {
    const LocalizeText* texts = world.GetInstance<LocalizeText>();
    const bool chinese = ChosenLanguage(world) == Language::China;
    const std::vector<std::string>& list =
        texts ? (chinese ? texts->chinaText : texts->englishText) : (chinese ? ChineseTexts() : EnglishTexts());
    // An id past the end of the list gives an empty string instead of reading outside it, which
    // matters when a scene's list is shorter than the enum.
    return size_t(id) < list.size() ? list[size_t(id)] : std::string();
}

bool StoredFullscreen(const World& world) { return world.prefs.GetInt(pref::kFullscreen) != 0; }

void ApplyDesktopSettings(World& world) {
    Graphics& g = world.graphics();
    // The preference records that vertical sync is off, so a stored 0 means on.
    g.quality.vSyncCount = world.prefs.GetInt(pref::kVSyncOff) != 0 ? 0 : 1;
    g.display.frameRateCap = world.prefs.GetInt(pref::kFrameRateCap);
    const float scale = StoredRenderScale(world);
    g.ResizeBuffers(scale, scale);
}

const TypeInfo& DesktopSettings::StaticType() {
    // Built on the first call; later calls return the same object.
    static const TypeInfo t = DefineType<DesktopSettings, Behaviour>(
        "DesktopSettings",
        {KESTRUNE_FIELD(DesktopSettings, fullscreenText), KESTRUNE_FIELD(DesktopSettings, windowSizeText),
         KESTRUNE_FIELD(DesktopSettings, vsyncText), KESTRUNE_FIELD(DesktopSettings, frameRateCapText),
         KESTRUNE_FIELD(DesktopSettings, renderScaleText), KESTRUNE_FIELD(DesktopSettings, touchControlsText),
         KESTRUNE_FIELD(DesktopSettings, languageText), KESTRUNE_FIELD(DesktopSettings, showFpsText)},
        {Operation("ToggleFullscreen", &DesktopSettings::ToggleFullscreen),
         Operation("NextWindowSize", &DesktopSettings::NextWindowSize),
         Operation("ToggleVSync", &DesktopSettings::ToggleVSync),
         Operation("NextFrameRateCap", &DesktopSettings::NextFrameRateCap),
         Operation("NextRenderScale", &DesktopSettings::NextRenderScale),
         Operation("NextTouchControls", &DesktopSettings::NextTouchControls),
         Operation("NextLanguage", &DesktopSettings::NextLanguage),
         Operation("ToggleShowFPS", &DesktopSettings::ToggleShowFPS)});
    return t;
}

void DesktopSettings::Start() { RefreshLabels(); }

// Compares one flag per frame, so the labels are rebuilt when the window mode has changed and not
// on every frame.
void DesktopSettings::Update() {
    // F11 switches the window outside these buttons; the label follows what the window did.
    if (world().graphics().display.fullscreen != shownFullscreen_) RefreshLabels();
}

// Fullscreen and vertical sync are read from the live graphics state, the other settings from the
// preferences. A handler must therefore have stored and applied its value before this runs.
void DesktopSettings::RefreshLabels() {
    World& w = world();
    const Graphics& g = w.graphics();
    auto onOff = [&w](bool on) { return Localized(w, on ? TextId::On : TextId::Off); };
    // Remembering the state being shown is what stops Update from refreshing again on the next
    // frame.
    shownFullscreen_ = g.display.fullscreen;
    SetLabel(fullscreenText, onOff(shownFullscreen_));
    const std::string size = w.prefs.GetString(pref::kWindowSize);
    // An empty string means no size has been picked yet, shown as Auto. NextWindowSize never
    // stores an empty one, so its cycle does not return to Auto.
    SetLabel(windowSizeText, size.empty() ? Localized(w, TextId::Auto) : size);
    SetLabel(vsyncText, onOff(g.quality.vSyncCount > 0));
    const int cap = w.prefs.GetInt(pref::kFrameRateCap);
    SetLabel(frameRateCapText, cap > 0 ? std::to_string(cap) : Localized(w, TextId::None));
    char scale[16];
    // Rounds instead of truncating, so a float product slightly under a whole percent does not
    // show one percent too low.
    std::snprintf(scale, sizeof scale, "%d%%", int(std::lround(StoredRenderScale(w) * 100)));
    SetLabel(renderScaleText, scale);
    const TouchControlsMode mode = StoredTouchControls(w);
    SetLabel(touchControlsText, Localized(w, mode == TouchControlsMode::Always  ? TextId::Always
                                             : mode == TouchControlsMode::Never ? TextId::Never
                                                                                : TextId::Auto));
    SetLabel(languageText, Localized(w, ChosenLanguage(w) == Language::China ? TextId::Chinese : TextId::English));
    SetLabel(showFpsText, onOff(w.prefs.GetInt(pref::kShowFPS) != 0));
}

// Shared ending of the button handlers. The click is skipped when no sound manager exists.
void DesktopSettings::Done() {
    RefreshLabels();
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayClickRight();
}

void DesktopSettings::ToggleFullscreen() {
    World& w = world();
    // Flips what the window does now, not the stored choice, because F11 may have changed the
    // window since the preference was written.
    const bool on = !w.graphics().display.fullscreen;
    w.prefs.SetInt(pref::kFullscreen, on ? 1 : 0);
    w.graphics().display.fullscreen = on;
    Done();
}

void DesktopSettings::NextWindowSize() {
    World& w = world();
    const std::string current = w.prefs.GetString(pref::kWindowSize);
    // Stays 0 when the stored size matches no entry, so the first press picks 1280x720. From
    // 1600x900 (index 1) it moves to index 2, and from the last entry (3 + 1) % 4 wraps to 0.
    size_t next = 0;
    constexpr size_t kCount = sizeof kWindowSizes / sizeof kWindowSizes[0];
    for (size_t i = 0; i < kCount; ++i)
        if (current == std::to_string(kWindowSizes[i].width) + "x" + std::to_string(kWindowSizes[i].height))
            next = (i + 1) % kCount;
    const WindowSize& s = kWindowSizes[next];
    // Must keep the same "WIDTHxHEIGHT" form the loop above compares with, or the next press would
    // find no match and start over.
    w.prefs.SetString(pref::kWindowSize, std::to_string(s.width) + "x" + std::to_string(s.height));
    w.graphics().display.windowWidth = s.width;
    w.graphics().display.windowHeight = s.height;
    Done();
}

void DesktopSettings::ToggleVSync() {
    World& w = world();
    // Holds the new state: sync running now means this press turns it off. The preference takes 1
    // for off while vSyncCount takes 0.
    const bool off = w.graphics().quality.vSyncCount > 0;
    w.prefs.SetInt(pref::kVSyncOff, off ? 1 : 0);
    w.graphics().quality.vSyncCount = off ? 0 : 1;
    Done();
}

void DesktopSettings::NextFrameRateCap() {
    World& w = world();
    const int current = w.prefs.GetInt(pref::kFrameRateCap);
    constexpr size_t kCount = sizeof kFrameRateCaps / sizeof kFrameRateCaps[0];
    // A cap that is not in the table restarts at entry 0, which is no cap. Otherwise 0 leads to
    // 30, and 240 (index 5) wraps through 6 % 6 back to 0.
    size_t next = 0;
    for (size_t i = 0; i < kCount; ++i)
        if (current == kFrameRateCaps[i]) next = (i + 1) % kCount;
    w.prefs.SetInt(pref::kFrameRateCap, kFrameRateCaps[next]);
    w.graphics().display.frameRateCap = kFrameRateCaps[next];
    Done();
}

void DesktopSettings::NextRenderScale() {
    World& w = world();
    // 100 % down to 50 % in tenths, then back to 100 %.
    int tenths = int(std::lround(StoredRenderScale(w) * 10)) - 1;
    // From 0.7 the line above gives 7 - 1 = 6, so 60 %. From 0.5 it gives 4, which wraps to 10, so
    // 100 %.
    if (tenths < 5) tenths = 10;
    // Dividing whole tenths keeps rounding errors from adding up over presses. The lowest step is
    // exactly 0.5, which StoredRenderScale still accepts; a value a hair below would be read back
    // as 1.
    const float scale = float(tenths) / 10.0f;
    w.prefs.SetFloat(pref::kRenderScale, scale);
    w.graphics().ResizeBuffers(scale, scale);
    // The scene's F7 / F8 readout steps from the scale in force, so it takes the new one too.
    if (DynamicResolution* steps = w.FindObjectOfType<DynamicResolution>())
        steps->m_widthScale = steps->m_heightScale = scale;
    Done();
}

void DesktopSettings::NextTouchControls() {
    World& w = world();
    // Relies on the enum order Auto 0, Always 1, Never 2 matching the numbers StoredTouchControls
    // decodes. Never gives (2 + 1) % 3 = 0, back to Auto.
    w.prefs.SetInt(pref::kTouchControls, (int(StoredTouchControls(w)) + 1) % 3);
    Done();
}

void DesktopSettings::NextLanguage() {
    World& w = world();
    // The choice is stored before any label is refreshed, since Localized looks the language up
    // again on each call.
    w.prefs.SetInt(pref::kLanguage, ChosenLanguage(w) == Language::China ? 0 : 1);
    RefreshLocalizedLabels(w);
    Done();
}

void DesktopSettings::ToggleShowFPS() {
    World& w = world();
    // There is no live graphics value to set here; the preference is the whole effect.
    w.prefs.SetInt(pref::kShowFPS, w.prefs.GetInt(pref::kShowFPS) != 0 ? 0 : 1);
    Done();
}

}  // namespace kestrune
