// Building the settings panel.
#include "scenes/settings_panel.h"

#include <string>

#include "frontend/desktop_settings.h"
#include "frontend/interface_texts.h"
#include "frontend/key_bindings.h"
#include "frontend/key_bindings_panel.h"
#include "frontend/setting_quality.h"
#include "frontend/setup_localize.h"
#include "frontend/ui_builder.h"
#include "frontend/ui_navigation.h"
#include "frontend/ui_panel.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/rect_transform.h"
#include "platform/slider.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrune {

namespace {

const Color kWindow = Rgba(22, 26, 42, 0.97f);
const Color kButton = Rgba(58, 72, 118);
const Color kTab = Rgba(44, 52, 84);
// Marks whatever is in force or filled: the open page's tab, the filled part of a volume slider
// and the bar under the current preset.
const Color kTabChosen = Rgba(224, 120, 48);
const TextStyle kTitle{64, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()};
const TextStyle kButtonText{38, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()};
const TextStyle kLabel{30, TextFont::Body, FontStyle::Bold, TextAnchor::MiddleLeft, Rgba(222, 228, 244)};
const TextStyle kSmall{24, TextFont::Body, FontStyle::Bold, TextAnchor::MiddleLeft, Rgba(222, 228, 244)};

// Writes the English text at once, then attaches the localizer with the same id. The id serves
// both as index into the English list and as the localizer's number, so the enum and the text
// lists must keep the same order.
Text& Label(World& w, GameObject& parent, const std::string& name, const UIRect& rect, TextId id,
            const TextStyle& style) {
    Text& t = MakeText(w, parent, name, rect, EnglishTexts()[size_t(id)], style);
    Localize(t, int(id));
    return t;
}

// Works for buttons with a child named "Label" that carries a Text, and relies on that without
// checking. PresetButton keeps to the name by hand; renaming the child breaks the callers here.
Text& ButtonLabel(Button& b) { return *b.gameObject().FindChild("Label")->GetComponent<Text>(); }

// A label on the left and a button showing the value on the right, centred at `x`, `y` from the top.
Button& Option(World& w, GameObject& page, const std::string& name, TextId id, float x, float y) {
    // The label spans x - 400 to x + 30 and the button x + 35 to x + 365. With the columns at x =
    // -420 and 440 the outer edges are -820 and 805, inside the window's half width of 880. The
    // button's text stays empty here: the caller hands its label to the controller that owns the
    // value.
    Label(w, page, name + "Label", {kTop, {0, 0.5f}, {x - 400, y}, {430, 80}}, id, kLabel);
    return MakeButton(w, page, name, {kTop, {0.5f, 0.5f}, {x + 200, y}, {330, 84}}, kButton, "", kButtonText);
}

// The track itself is the slider: it takes the pointer, while the fill lets it through. The label
// ends at x - 160 and the track runs from x - 140 to x + 380, so with x = 440 it ends at 820,
// inside the window.
Slider& VolumeSlider(World& w, GameObject& page, const std::string& name, TextId id, float x, float y) {
    Label(w, page, name + "Label", {kTop, {0, 0.5f}, {x - 400, y}, {240, 80}}, id, kLabel);
    Image& track = MakeImage(w, page, name, {kTop, {0.5f, 0.5f}, {x + 120, y}, {520, 26}}, Rgba(40, 46, 70), 13);
    track.raycastTarget = true;
    track.outlineColor = Rgba(255, 255, 255, 0.4f);
    track.outlineWidth = 2;
    GameObject& fill = MakeRect(w, track.gameObject(), "Fill", {});
    auto& fillRect = *fill.GetComponent<RectTransform>();
    // Anchors at opposite corners with no extra size make the fill cover the whole track, whatever
    // the track's size.
    fillRect.anchorMin = {0, 0};
    fillRect.anchorMax = {1, 1};
    fillRect.sizeDelta = {0, 0};
    auto& fillImage = fill.AddComponent<Image>();
    fillImage.color = kTabChosen;
    fillImage.cornerRadius = 13;
    fillImage.raycastTarget = false;
    Image& handle =
        MakeImage(w, track.gameObject(), "Handle", {{0, 0.5f}, {0.5f, 0.5f}, {}, {46, 46}}, Color::White(), 23);
    handle.gameObject().GetComponent<RectTransform>()->anchorMax = {0, 0.5f};
    // Added last, when the Fill and Handle children are already in place under the track.
    return track.gameObject().AddComponent<Slider>();
}

// A preset button: child 0 is its mark (shown on the preset in force), then its label.
Button& PresetButton(World& w, GameObject& page, const std::string& name, TextId id, float x, float y) {
    Image& image = MakeImage(w, page, name, {kTop, {0.5f, 0.5f}, {x, y}, {290, 96}}, kButton, 24);
    image.raycastTarget = true;
    image.outlineColor = Rgba(255, 255, 255, 0.55f);
    image.outlineWidth = 3;
    // The mark must be made before the label to be child 0. Its name takes the last character of
    // the button's name, "Preset3" giving "Mark3", so names must not be empty and the numbering
    // works for one digit.
    Image& mark = MakeImage(w, image.gameObject(), "Mark" + name.substr(name.size() - 1),
                            {kBottom, {0.5f, 0}, {0, 10}, {200, 8}}, kTabChosen, 4);
    mark.gameObject().SetActive(false);
    Label(w, image.gameObject(), "Label", {kCenter, kCenter, {0, 6}, {290, 90}}, id, kButtonText);
    return image.gameObject().AddComponent<Button>();
}

// Ties a click to a member function without keeping the target alive: the Ref is resolved at each
// click, and a destroyed target turns the click into nothing. The target and the operation must be
// of the same class C.
template <class C>
void OnClick(Button& b, C* target, void (C::*operation)()) {
    Ref<C> ref(target);
    b.onClick.AddListener([ref, operation] {
        if (C* c = ref.Get()) (c->*operation)();
    });
}

}  // namespace

// Each call adds another component, so call it once per label. It doesn't write the text itself,
// which is why callers also put in the English one.
void Localize(Text& label, int textId) { label.gameObject().AddComponent<SetupLocalize>().idLocalize = textId; }

// Builds everything active and hides the panel at the end. The three pages share one navigation
// panel, so rows are added from top to bottom: tabs, then the rows of each page in turn, then
// reset and close. The profiles go to the quality controller, and the returned pointers refer to
// objects owned by the world.
SettingsPanel BuildSettingsPanel(World& w, GameObject& canvas, UINavigation& nav,
                                 const std::vector<PostProcessProfilePtr>& profiles, bool normalTimeScaleOnClose) {
    SettingsPanel out;
    GameObject& panel = MakeStretched(w, canvas, "PanelSetting");
    panel.AddComponent<Image>().color = Rgba(0, 0, 0, 0.6f);
    auto& closer = panel.AddComponent<UIPanel>();
    closer.isNormalTimeScale = normalTimeScaleOnClose;
    Image& window = MakeImage(w, panel, "Window", {kCenter, kCenter, {}, {1760, 1000}}, kWindow, 30);
    window.raycastTarget = true;
    GameObject& win = window.gameObject();
    Label(w, win, "Title", {kTop, {0.5f, 1}, {0, -20}, {1000, 90}}, TextId::SettingsTitle, kTitle);

    // The controllers sit on an object that is always shown: they put the stored settings in force
    // when the scene starts, whether or not the panel is ever opened.
    GameObject& controllers = w.CreateObject("SettingQuality");
    auto& quality = controllers.AddComponent<SettingQuality>();
    quality.postProcessVolumes = profiles;
    auto& desktop = controllers.AddComponent<DesktopSettings>();
    // Unlike the two controllers above, this one sits on the window, so it is inactive while the
    // panel is hidden.
    auto& bindings = win.AddComponent<KeyBindingsPanel>();
    bindings.navigation = &nav;

    // Tabs and pages.
    const TextId tabIds[3] = {TextId::Graphics, TextId::Display, TextId::Controls};
    std::vector<Button*> tabs;
    std::vector<GameObject*> pages;
    // Tabs are 440 wide and 470 apart, at -470, 0 and 470, leaving gaps of 30. Page 0 starts shown
    // and its tab starts in the chosen colour; the two conditions on i must agree, as no click has
    // set them yet.
    for (int i = 0; i < 3; ++i) {
        Button& tab =
            MakeButton(w, win, "Tab" + std::to_string(i), {kTop, {0.5f, 0.5f}, {float(i - 1) * 470, -160}, {440, 84}},
                       i == 0 ? kTabChosen : kTab, "", kButtonText);
        Localize(ButtonLabel(tab), int(tabIds[i]));
        ButtonLabel(tab).text = EnglishTexts()[size_t(tabIds[i])];
        tabs.push_back(&tab);
        GameObject& page = MakeStretched(w, win, "Page" + std::to_string(i));
        page.SetActive(i == 0);
        pages.push_back(&page);
    }
    // A second loop, because every handler needs the complete lists of pages and tabs. They are
    // captured as copies, since the local vectors end with this function. Clicking tab 2 shows
    // page 2, hides 0 and 1, and recolours the three tabs to match.
    for (int i = 0; i < 3; ++i) {
        std::vector<Ref<GameObject>> pageRefs(pages.begin(), pages.end());
        std::vector<Ref<Image>> tabImages;
        for (Button* t : tabs) tabImages.emplace_back(t->TargetImage());
        tabs[size_t(i)]->onClick.AddListener([pageRefs, tabImages, i] {
            for (size_t k = 0; k < pageRefs.size(); ++k) {
                if (pageRefs[k]) pageRefs[k]->SetActive(int(k) == i);
                if (tabImages[k]) tabImages[k]->color = int(k) == i ? kTabChosen : kTab;
            }
        });
    }

    int navPanel = -1;
    // Made before the pages' content because the navigation panel is registered with it; its own
    // row comes last, next to reset.
    Button& close = MakeButton(w, win, "ButtonCloseSetting", {kBottom, {0.5f, 0}, {0, 34}, {380, 96}},
                               Rgba(70, 96, 150), "", kButtonText);
    Localize(ButtonLabel(close), int(TextId::Close));
    ButtonLabel(close).text = "CLOSE";
    OnClick(close, &closer, &UIPanel::ClosePanel);
    navPanel = nav.AddPanel(&panel, &close);
    nav.AddRow(navPanel, {tabs[0], tabs[1], tabs[2]});

    // Graphics: presets, then the effects in two columns.
    GameObject& graphics = *pages[0];
    // The position in this list is the number passed to SetQualityGraphic and the index in
    // listButon: 0 is Low, 4 is Custom. Reordering the ids alone would make a button apply a
    // different preset from the one it names.
    const TextId presetIds[5] = {TextId::Low, TextId::Medium, TextId::High, TextId::Ultra, TextId::Custom};
    std::vector<NavItem> presetRow;
    for (int i = 0; i < 5; ++i) {
        Button& b = PresetButton(w, graphics, "Preset" + std::to_string(i), presetIds[i], float(i - 2) * 320, -290);
        Ref<SettingQuality> q(&quality);
        b.onClick.AddListener([q, i] {
            if (q) q->SetQualityGraphic(i);
        });
        quality.listButon.emplace_back(&b);
        presetRow.emplace_back(&b);
    }
    nav.AddRow(navPanel, presetRow);
    // Pairs the operation a click runs with the controller's field for the value text, both as
    // member pointers, so one loop can build and connect every effect.
    struct EffectOption {
        const char* name;
        TextId id;
        void (SettingQuality::*operation)();
        Ref<Text> SettingQuality::*label;
    };
    const EffectOption effects[6] = {
        {"Ambient", TextId::AmbientOcclusion, &SettingQuality::SetAmbientEffect, &SettingQuality::AmbientText},
        {"AntiAliasing", TextId::AntiAliasing, &SettingQuality::SetAntiAliasingEffect,
         &SettingQuality::antiAliasingText},
        {"Bloom", TextId::Bloom, &SettingQuality::SetBloomEffect, &SettingQuality::bloomText},
        {"Vignette", TextId::Vignette, &SettingQuality::SetVignetteEffect, &SettingQuality::vignetteText},
        {"ColorGrading", TextId::ColorGrading, &SettingQuality::SetColorGradingEffect,
         &SettingQuality::colorGradingText},
        {"DepthOfField", TextId::DepthOfField, &SettingQuality::SetDepthOfFieldEffect,
         &SettingQuality::depthOfFieldText},
    };
    for (int row = 0; row < 3; ++row) {
        std::vector<NavItem> items;
        for (int col = 0; col < 2; ++col) {
            // The list is read row by row: row 1, column 0 is entry 2, Bloom, and column 1 is
            // entry 3, Vignette. The entries must therefore number rows times columns, 3 * 2 = 6.
            const EffectOption& e = effects[row * 2 + col];
            Button& b = Option(w, graphics, std::string("Button") + e.name, e.id, col == 0 ? -420 : 440,
                               -450 - float(row) * 120);
            // Recognised by its label field. Its value text gets a wider button, 400 instead of
            // 330, and a smaller font; centred at 640, it ends at 840, still inside the window.
            if (e.label == &SettingQuality::antiAliasingText) {
                b.gameObject().GetComponent<RectTransform>()->sizeDelta = {400, 84};
                ButtonLabel(b).fontSize = 30;
            }
            // The controller gets the button's own label, which was created empty, as the place
            // for the current value.
            quality.*(e.label) = &ButtonLabel(b);
            OnClick(b, &quality, e.operation);
            items.emplace_back(&b);
        }
        nav.AddRow(navPanel, items);
    }

    // Display and sound.
    GameObject& display = *pages[1];
    Slider& music = VolumeSlider(w, display, "SliderMusic", TextId::Music, -420, -280);
    Slider& sfx = VolumeSlider(w, display, "SliderEffects", TextId::Effects, 440, -280);
    quality.bgmSlider = &music;
    quality.sfxSlider = &sfx;
    {
        Ref<SettingQuality> q(&quality);
        // The new value passed by the slider is dropped, as the handlers take no argument; the
        // controller already holds both sliders from the assignments above.
        music.onValueChanged.AddListener([q](float) {
            if (q) q->OnValueChangeBGM();
        });
        sfx.onValueChanged.AddListener([q](float) {
            if (q) q->OnValueChangeSFX();
        });
    }
    nav.AddRow(navPanel, {&music, &sfx});
    struct DesktopOption {
        const char* name;
        TextId id;
        void (DesktopSettings::*operation)();
        Ref<Text> DesktopSettings::*label;
    };
    const DesktopOption options[8] = {
        {"Fullscreen", TextId::Fullscreen, &DesktopSettings::ToggleFullscreen, &DesktopSettings::fullscreenText},
        {"WindowSize", TextId::WindowSize, &DesktopSettings::NextWindowSize, &DesktopSettings::windowSizeText},
        {"VSync", TextId::VSync, &DesktopSettings::ToggleVSync, &DesktopSettings::vsyncText},
        {"FrameRateCap", TextId::FrameRateCap, &DesktopSettings::NextFrameRateCap, &DesktopSettings::frameRateCapText},
        {"RenderScale", TextId::RenderScale, &DesktopSettings::NextRenderScale, &DesktopSettings::renderScaleText},
        {"TouchControls", TextId::TouchControls, &DesktopSettings::NextTouchControls,
         &DesktopSettings::touchControlsText},
        {"Language", TextId::Language, &DesktopSettings::NextLanguage, &DesktopSettings::languageText},
        {"ShowFPS", TextId::ShowFps, &DesktopSettings::ToggleShowFPS, &DesktopSettings::showFpsText},
    };
    for (int row = 0; row < 4; ++row) {
        std::vector<NavItem> items;
        for (int col = 0; col < 2; ++col) {
            // Same reading order as the effects: 4 rows of 2 use the 8 entries, and row 3, column
            // 0 is entry 6, Language. Rows are 110 apart, from y = -410 down to -740.
            const DesktopOption& o = options[row * 2 + col];
            Button& b = Option(w, display, std::string("Button") + o.name, o.id, col == 0 ? -420 : 440,
                               -410 - float(row) * 110);
            desktop.*(o.label) = &ButtonLabel(b);
            OnClick(b, &desktop, o.operation);
            items.emplace_back(&b);
        }
        nav.AddRow(navPanel, items);
    }

    // Controls: three columns of actions, each with its key and (for the five buttons) pad button.
    GameObject& controls = *pages[2];
    const auto& actions = BindableActions();
    // Divides by three rounding up, so three columns are enough for any count: 10 actions give (10
    // + 2) / 3 = 4 per column, filled as 4, 4 and 2.
    const int perColumn = int((actions.size() + 2) / 3);
    std::vector<std::vector<NavItem>> rows(static_cast<size_t>(perColumn));
    // Both lists are indexed by action, so they get their full size first. An action without a pad
    // button keeps an empty entry in padLabels, and the indices stay in step.
    bindings.keyLabels.resize(actions.size());
    bindings.padLabels.resize(actions.size());
    Label(w, controls, "KeysHeading", {kTop, {0.5f, 0.5f}, {0, -232}, {1600, 40}}, TextId::KeyboardKeys,
          TextStyle{26, TextFont::Body, FontStyle::Bold, TextAnchor::MiddleCenter, Rgba(160, 170, 200)});
    for (size_t i = 0; i < actions.size(); ++i) {
        // Actions run down a column before starting the next. With 4 per column, action 5 lands in
        // column 1, row 1, at x = 0 and y = -290 - 76 = -366.
        const int column = int(i) / perColumn, row = int(i) % perColumn;
        const float x = float(column - 1) * 570, y = -290 - float(row) * 76;
        Label(w, controls, std::string("Action") + actions[i].name, {kTop, {0, 0.5f}, {x - 270, y}, {290, 66}},
              actions[i].label, kSmall);
        const TextStyle capStyle{KeyBindingsPanel::kCapFontSize, TextFont::Body, FontStyle::Bold,
                                 TextAnchor::MiddleCenter, Color::White()};
        Button& key = MakeButton(w, controls, std::string("Key") + actions[i].name,
                                 {kTop, {0.5f, 0.5f}, {x + 80, y}, {130, 64}}, kButton, "", capStyle);
        bindings.keyLabels[i] = &ButtonLabel(key);
        Ref<KeyBindingsPanel> panelRef(&bindings);
        const int action = int(i);
        // The flag tells Listen which binding to change: false for the keyboard key, true for the
        // pad button. The action is its index in BindableActions, the same as in the label lists.
        key.onClick.AddListener([panelRef, action] {
            if (panelRef) panelRef->Listen(action, false);
        });
        // A navigation row crosses the columns, so it is collected while the columns are filled.
        // With 4 per column, row 0 receives actions 0, 4 and 8, each key followed by its pad
        // button if it has one, which is the order from left to right.
        rows[size_t(row)].emplace_back(&key);
        if (actions[i].defaultPad != KeyCode::None) {
            Button& pad = MakeButton(w, controls, std::string("Pad") + actions[i].name,
                                     {kTop, {0.5f, 0.5f}, {x + 220, y}, {130, 64}}, Rgba(84, 64, 120), "", capStyle);
            bindings.padLabels[i] = &ButtonLabel(pad);
            pad.onClick.AddListener([panelRef, action] {
                if (panelRef) panelRef->Listen(action, true);
            });
            rows[size_t(row)].emplace_back(&pad);
        }
    }
    // Waits until every action is placed, since a row is complete only when the last column has
    // added to it.
    for (auto& r : rows) nav.AddRow(navPanel, r);
    Text& status =
        MakeText(w, controls, "BindingStatus", {kBottom, {0.5f, 0}, {0, 150}, {1500, 50}}, "",
                 TextStyle{30, TextFont::Body, FontStyle::Bold, TextAnchor::MiddleCenter, Rgba(255, 200, 90)});
    bindings.statusText = &status;
    Button& reset = MakeButton(w, controls, "ButtonResetKeys", {kBottomLeft, {0, 0}, {60, 34}, {330, 96}},
                               Rgba(120, 70, 60), EnglishTexts()[size_t(TextId::ResetKeys)], kButtonText);
    Localize(ButtonLabel(reset), int(TextId::ResetKeys));
    OnClick(reset, &bindings, &KeyBindingsPanel::ResetAll);
    nav.AddRow(navPanel, {&reset, &close});  // on the other pages reset is hidden: close alone

    // Hidden last, once everything is built; the two settings controllers are on a separate object
    // and stay active.
    panel.SetActive(false);
    out.panel = &panel;
    out.close = &close;
    out.quality = &quality;
    return out;
}

}  // namespace kestrune
