// The Arcade ladder screen: "GAME n" over the two fighters standing on the coming stage, their
// portraits and names, the ladder's progress bar and the fight button.
#include "scenes/ready_game_scene.h"

#include "frontend/menu.h"
#include "frontend/shown_entry_label.h"
#include "frontend/ui_builder.h"
#include "frontend/ui_navigation.h"
#include "match/ready_game.h"
#include "platform/button.h"
#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scenes/flow_scenes.h"
#include "scenes/front_scene_kit.h"

namespace kestrune {

namespace {

constexpr int kScreenCanvasOrder = 0;
// The exit panel gets its own canvas with the larger order, 10 against 0, which keeps it apart
// from the title, portraits and buttons of the screen canvas.
constexpr int kPanelCanvasOrder = 10;
// Distance of each side from the middle: the player's models stand at x = -2.3 and the enemy's at
// 2.3, so the pair is 4.6 apart and centred on the camera's axis.
constexpr float kModelX = 2.3f;

const TextStyle kTitle{120, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()};
const TextStyle kName{44, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()};
const TextStyle kButton{52, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()};

// Returns the inner picture, not the frame, because the controller puts the character's portrait
// there. The frame is 236 square and the picture 220, both centred, so a rim of (236 - 220) / 2 =
// 8 stays visible in the side's colour. Neither takes raycasts, so they don't catch clicks.
Image& Portrait(World& w, GameObject& canvas, const std::string& name, float x, Color rim) {
    Image& frame = MakeImage(w, canvas, name + "Frame", {kTop, kTop, {x, -140}, {236, 236}}, rim, 18);
    frame.raycastTarget = false;
    Image& portrait = MakeImage(w, frame.gameObject(), name, {kCenter, kCenter, {}, {220, 220}}, Color::White(), 12);
    portrait.raycastTarget = false;
    return portrait;
}

// The text starts empty and is left to the ShownEntryLabel. That component gets the same model
// list the controller holds for this side, so name and model follow the same entry.
void NameLabel(World& w, GameObject& canvas, const std::string& name, float x,
               const std::vector<Ref<GameObject>>& models, const Content& content) {
    Text& text = MakeText(w, canvas, name, {kTop, kTop, {x, -390}, {360, 60}}, "", kName);
    auto& label = text.gameObject().AddComponent<ShownEntryLabel>();
    label.entries = models;
    label.names = CharacterNames(content);
}

}  // namespace

// The order matters: the model lists must be stored in the controller before NameLabel reads them,
// or the labels would get empty lists, and the menu must exist before the navigation takes its
// blocker from it.
void BuildReadyGameScene(World& w, const FrontSceneKit& kit) {
    const Content& content = *kit.content;
    AddRunServices(w);

    GameObject& camera = AddMainCamera(w, "MainCamera");
    camera.transform().localPosition = {0, 1.15f, -7.2f};
    camera.GetComponent<Camera>()->fieldOfView = 40;

    auto& ready = w.CreateObject("ReadyGame").AddComponent<ReadyGame>();
    ready.listStage = AddStageBackdrops(w, kit);
    // The two face each other, turned a little toward the camera.
    ready.listPlayer = AddCharacterModels(w, kit, DisplaySide::Player, "LadderPlayer", {-kModelX, 0, 0}, 125);
    ready.listEnemy = AddCharacterModels(w, kit, DisplaySide::Enemy, "LadderEnemy", {kModelX, 0, 0}, -125);
    ready.listSpriteCharacter = kit.gallery->Characters(w);

    GameObject& canvas = MakeCanvas(w, "Canvas", kScreenCanvasOrder);
    Text& title = MakeText(w, canvas, "GameText", {kTop, kTop, {0, -30}, {900, 150}}, "GAME", kTitle);
    ready.gameText = &title;
    MakeText(w, canvas, "Versus", {kTop, kTop, {0, -230}, {300, 120}}, "VS",
             TextStyle{96, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Rgba(250, 196, 60)});
    ready.portrailPlayer = &Portrait(w, canvas, "PortrailPlayer", -770, Rgba(40, 120, 240));
    ready.portrailEnemy = &Portrait(w, canvas, "PortrailEnemy", 770, Rgba(220, 50, 50));
    NameLabel(w, canvas, "PlayerName", -770, ready.listPlayer, content);
    NameLabel(w, canvas, "EnemyName", 770, ready.listEnemy, content);

    // The progress bar: a 415-wide track, the fill grows from its left end.
    Image& track =
        MakeImage(w, canvas, "ProgressTrack", {kBottom, kBottom, {0, 190}, {431, 40}}, Rgba(12, 14, 24, 0.85f), 10);
    track.outlineColor = Rgba(255, 255, 255, 0.6f);
    track.outlineWidth = 2;
    // The fill starts 8 in from the track's left end with width 0. The track is 431 wide, so a
    // full bar of 415 leaves 8 at each end. The pivot at the left edge makes a wider fill grow to
    // the right.
    Image& fill = MakeImage(w, track.gameObject(), "FillProgress",
                            {{0, 0.5f}, {0, 0.5f}, {8, 0}, {0, ReadyGame::kBarHeight}}, Rgba(250, 196, 60), 6);
    fill.raycastTarget = false;
    ready.fillProgress = fill.gameObject().GetComponent<RectTransform>();
    Localized(
        MakeText(w, canvas, "LadderLabel", {kBottom, kBottom, {0, 240}, {600, 44}}, "",
                 TextStyle{30, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Rgba(230, 232, 240)}),
        TextId::ArcadeLadder);

    Button& fight = MakeButton(w, canvas, "ButtonFight", {kBottom, kBottom, {0, 50}, {420, 116}}, Rgba(210, 60, 50),
                               "FIGHT!", kButton);
    // The click handler outlives this function, so it keeps a Ref and looks the controller up at
    // each click; if the controller is gone, the click does nothing.
    Ref<ReadyGame> controller(&ready);
    fight.onClick.AddListener([controller] {
        if (ReadyGame* r = controller.Get()) r->ButtonFight();
    });
    Button& back =
        MakeButton(w, canvas, "ButtonBack", {kTopLeft, kTopLeft, {30, -30}, {260, 76}}, Rgba(70, 90, 130), "",
                   TextStyle{44, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()});
    Localized(back, TextId::MainMenu);
    // The menu is made further down, so nothing can be captured here; the handler asks for the
    // instance when clicked and does nothing if there is none.
    back.onClick.AddListener([] {
        if (Menu* m = Menu::Instance()) m->ReturnMainMenu();
    });

    GameObject& panelCanvas = MakeCanvas(w, "PanelCanvas", kPanelCanvasOrder);
    GameObject& exitPanel = MakeExitPanel(w, panelCanvas);
    Menu& menu = AddMenu(w, &exitPanel);
    auto& nav = w.CreateObject("Navigation").AddComponent<UINavigation>();
    nav.blocker = &menu.bgTranstation->gameObject();
    // The screen itself has no panel object to open or close, hence the null. Its rows go in from
    // the main choice, fight, to back.
    int screen = nav.AddPanel(nullptr);
    nav.AddRow(screen, {&fight});
    nav.AddRow(screen, {&back});
    AddExitPanelNavigation(nav, exitPanel);
    menu.navigation = &nav;
}

}  // namespace kestrune
