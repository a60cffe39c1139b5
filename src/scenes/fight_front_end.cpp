// Navigation, settings and on-screen controls in a fight.
#include "scenes/fight_front_end.h"

#include <string>

#include "frontend/interface_texts.h"
#include "frontend/key_bindings.h"
#include "frontend/menu.h"
#include "frontend/touch_controls.h"
#include "frontend/ui_builder.h"
#include "frontend/ui_navigation.h"
#include "match/game_manager.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scenes/settings_panel.h"

namespace kestrune {

namespace {

Button* ButtonNamed(GameObject& root, const char* name) {
    GameObject* o = root.FindDeep(name);
    return o ? o->GetComponent<Button>() : nullptr;
}

void AddTouchControls(World& w, GameManager& gm) {
    auto& touch = w.CreateObject("TouchControls").AddComponent<TouchControls>();
    if (gm.dpadGO) touch.controls.push_back(gm.dpadGO);
    if (gm.buttonPanelGO) touch.controls.push_back(gm.buttonPanelGO);
    struct Hint {
        Ref<Button> button;
        const char* action;
    };
    for (const Hint& h : {Hint{gm.combo1, "Combo1"}, Hint{gm.combo2, "Combo2"}, Hint{gm.heavyAttack, "Heavy"},
                          Hint{gm.attackSkill, "SkillButton"}, Hint{gm.defenseSkill, "DefenseButton"}}) {
        Button* b = h.button.Get();
        if (!b) continue;
        // A key cap in the button's top corner, growing inwards for a longer name ("RCTRL").
        Text& hint = MakeText(w, b->gameObject(), "KeyHint", {kTopRight, {1, 1}, {-18, -6}, {132, 50}}, "",
                              TextStyle{TouchControls::kHintFontSize, TextFont::Body, FontStyle::Bold,
                                        TextAnchor::MiddleRight, Rgba(255, 240, 170)});
        hint.SetEnabled(false);
        touch.keyHints.emplace_back(&hint);
        touch.hintActions.push_back(FindAction(h.action));
    }
}

}  // namespace

void AddFightFrontEnd(World& w, GameObject& panelCanvas, GameObject& pausePanel, GameManager& gm, Menu& menu,
                      const std::vector<PostProcessProfilePtr>& profiles) {
    // No blocker: the pause must answer the keys even while a fade is held by it.
    auto& nav = w.CreateObject("UINavigation").AddComponent<UINavigation>();
    menu.navigation = &nav;
    Button* resume = ButtonNamed(pausePanel, "ButtonResume");
    Button* moves = ButtonNamed(pausePanel, "ButtonMoveList");
    Button* exit = ButtonNamed(pausePanel, "ButtonExit");

    // A settings button on the pause panel, under the others. The settings switch every look the
    // fight can put in force: the stages' and the skill look of a cinematic.
    std::vector<PostProcessProfilePtr> looks = profiles;
    if (gm.skillProfile) looks.push_back(gm.skillProfile);
    SettingsPanel settings = BuildSettingsPanel(w, panelCanvas, nav, looks, /*normalTimeScaleOnClose=*/false);
    menu.panelSetting = settings.panel;
    Button* open = nullptr;
    if (GameObject* window = pausePanel.FindChild("Window")) {
        if (auto* rect = window->GetComponent<RectTransform>()) rect->sizeDelta = {720, 800};
        Button& b =
            MakeButton(w, *window, "ButtonSetting", {kCenter, kCenter, {0, -320}, {440, 110}}, Rgba(70, 96, 150),
                       EnglishTexts()[size_t(TextId::Settings)],
                       TextStyle{48, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()});
        Localize(*b.gameObject().FindChild("Label")->GetComponent<Text>(), int(TextId::Settings));
        Ref<GameObject> panel(settings.panel);
        b.onClick.AddListener([panel] {
            if (panel) panel->SetActive(true);
        });
        open = &b;
    }
    int pause = nav.AddPanel(&pausePanel, resume);
    for (Button* b : {resume, moves, exit, open})
        if (b) nav.AddRow(pause, {b});
    if (GameObject* list = gm.commandListPanel.Get())
        if (Button* close = ButtonNamed(*list, "ButtonClose")) nav.AddRow(nav.AddPanel(list, close), {close});
    AddTouchControls(w, gm);
}

}  // namespace kestrune
