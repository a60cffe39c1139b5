// The end of a won Arcade ladder: the player's fighter on the last stage, "VICTORY!", the number
// of ladders won (the menu controller counts it when the scene opens) and the way back to the menu.
#include "scenes/victory_scene.h"

#include "frontend/menu.h"
#include "frontend/ui_builder.h"
#include "frontend/ui_navigation.h"
#include "platform/button.h"
#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scenes/flow_scenes.h"
#include "scenes/front_scene_kit.h"

namespace kestrune {

namespace {

// Builds the victory screen in two layers: the 3D stage and fighter models with the texts and
// button on one canvas, and the exit panel on a second canvas with a higher order. A Menu
// component ties them together, receiving the model list, the stage list, the count text and the
// navigation. Construction order matters, because the menu needs the exit panel and the navigation
// needs the menu.
constexpr int kScreenCanvasOrder = 0;
constexpr int kPanelCanvasOrder = 10;

}  // namespace

void BuildVictoryScene(World& w, const FrontSceneKit& kit) {
    AddRunServices(w);
    GameObject& camera = AddMainCamera(w, "MainCamera");
    camera.transform().localPosition = {0, 1.2f, -4.6f};
    // The pointer is used unchecked, so this relies on AddMainCamera having added a Camera.
    camera.GetComponent<Camera>()->fieldOfView = 42;

    std::vector<Ref<GameObject>> stages = AddStageBackdrops(w, kit);
    std::vector<Ref<GameObject>> models =
        AddCharacterModels(w, kit, DisplaySide::Player, "VictoryPlayer", {1.1f, 0, 0}, 200);

    GameObject& canvas = MakeCanvas(w, "Canvas", kScreenCanvasOrder);
    Image& shade = MakeImage(w, canvas, "Shade", {kLeft, kLeft, {0, 0}, {900, 1080}}, Rgba(10, 12, 22, 0.6f));
    shade.raycastTarget = false;
    // The text starts empty and gets its words through the TextId, so a change of wording belongs
    // in the localized table.
    Localized(MakeText(w, canvas, "Title", {kLeft, kLeft, {80, 260}, {800, 200}}, "",
                       TextStyle{170, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleLeft, Rgba(250, 196, 60)}),
              TextId::VictoryTitle);
    Localized(MakeText(w, canvas, "Subtitle", {kLeft, kLeft, {86, 120}, {800, 70}}, "",
                       TextStyle{52, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleLeft, Color::White()}),
              TextId::AllFightsWon);
    Localized(MakeText(w, canvas, "VictoriesTitle", {kLeft, kLeft, {86, 10}, {500, 60}}, "",
                       TextStyle{40, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleLeft, Rgba(210, 214, 230)}),
              TextId::Victories);
    // Created empty and not localized; it is handed to the menu below as textInVictoryScene.
    Text& count = MakeText(w, canvas, "TextInVictoryScene", {kLeft, kLeft, {86, -90}, {500, 140}}, "",
                           TextStyle{130, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleLeft, Color::White()});
    Button& back = MakeButton(
        w, canvas, "ButtonReturnMenu", {kLeft, kLeft, {86, -300}, {420, 116}}, Rgba(210, 60, 50), "MAIN MENU",
        TextStyle{52, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()});
    Localized(back, TextId::MainMenu);
    back.onClick.AddListener([] {
        // The menu does not exist yet when this listener is added, so it is looked up at the
        // click, and without one the click does nothing.
        if (Menu* m = Menu::Instance()) m->ReturnMainMenu();
    });

    GameObject& panelCanvas = MakeCanvas(w, "PanelCanvas", kPanelCanvasOrder);
    GameObject& exitPanel = MakeExitPanel(w, panelCanvas);
    Menu& menu = AddMenu(w, &exitPanel);
    menu.listCharacter = models;
    menu.listStage = stages;
    menu.textInVictoryScene = &count;
    auto& nav = w.CreateObject("Navigation").AddComponent<UINavigation>();
    // Reads a member of the menu, so navigation has to be set up after AddMenu.
    nav.blocker = &menu.bgTranstation->gameObject();
    // The screen's own panel is added before the exit panel's navigation, with the back button as
    // its single row.
    nav.AddRow(nav.AddPanel(nullptr), {&back});
    AddExitPanelNavigation(nav, exitPanel);
    menu.navigation = &nav;
}

}  // namespace kestrune
