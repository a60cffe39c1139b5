// The run's services, the menu controller's overlay and the scenes around a fight.
#include "scenes/flow_scenes.h"

#include "frontend/menu.h"
#include "frontend/menu_sound.h"
#include "frontend/procedural_sounds.h"
#include "frontend/sound_manager.h"
#include "frontend/ui_builder.h"
#include "platform/advertising.h"
#include "platform/audio_source.h"
#include "platform/button.h"
#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/world.h"
#include "scenes/front_scene_kit.h"
#include "scenes/front_services.h"

namespace kestrune {

namespace {

// Registers object templates and scene builders in a World, and supplies the pieces those scenes
// are built from. RegisterFlowScenes has to run first, because AddRunServices and AddMenuMusic
// create their objects by template name. A scene's lambda then builds the screen from scratch:
// services, camera, canvas, exit panel and last the menu controller, which is handed the panel.
// The templates keep their own copies of the clip pointers, so nothing refers back to the
// RunSounds argument once registration has returned.
constexpr int kOverlayCanvasOrder = 100;  // the fades cover every other canvas
// Screens draw lowest. The readout canvas of AddFrontServices lies between at 90, so the fade at
// 100 darkens both.
constexpr int kScreenCanvasOrder = 0;

const TextStyle kTitleStyle{110, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()};
const TextStyle kNoteStyle{40, TextFont::Body, FontStyle::Normal, TextAnchor::MiddleCenter, Rgba(210, 214, 230)};
const TextStyle kButtonStyle{44, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()};

// Only logs. Registration goes on with the null clip, so the template still exists and code that
// instantiates it by name keeps working.
void ReportSilent(World& world, const AudioClipPtr& clip, const std::string& name) {
    if (!clip) world.log.Error("Sound \"" + name + "\" could not be made; it stays silent");
}

void RegisterSoundManager(World& world, const SoundBank& bank) {
    ReportSilent(world, bank.clickRight, "ClickRight");
    ReportSilent(world, bank.clickWrong, "ClickWrong");
    world.templates.Register(
        {"SoundManager", [right = bank.clickRight, wrong = bank.clickWrong](World& w) -> GameObject& {
             GameObject& sound = w.CreateObject("SoundManager");
             auto& player = sound.AddComponent<AudioSource>();
             // This source gets no clip here and must not start by itself, unlike the one-shot
             // templates, whose creation is the playback.
             player.playOnAwake = false;
             auto& manager = sound.AddComponent<SoundManager>();
             manager.clickRight = right;
             manager.clickWrong = wrong;
             // These strings are the names RegisterFlowScenes gives the one-shot templates; rename
             // one there and it has to change here too.
             manager.soundJump = {"SoundJump"};
             manager.soundGunHit = {"SoundGunHit"};
             manager.soundCoin = {"SoundCoin"};
             return sound;
         }});
}

void RegisterOneShot(World& world, const std::string& name, AudioClipPtr clip) {
    ReportSilent(world, clip, name);
    // Name and clip are captured by value because the lambda runs long after this call, when the
    // `name` reference may be gone.
    world.templates.Register({name, [name, clip](World& w) -> GameObject& {
                                  GameObject& o = w.CreateObject(name);
                                  auto& source = o.AddComponent<AudioSource>();
                                  source.clip = clip;
                                  // Creating the object is what plays the sound, so a caller needs
                                  // no further call.
                                  source.playOnAwake = true;
                                  return o;
                              }});
}

}  // namespace

GameObject& MakeExitPanel(World& world, GameObject& canvas) {
    GameObject& panel = MakeStretched(world, canvas, "PanelExitGame");
    panel.AddComponent<Image>().color = Rgba(0, 0, 0, 0.6f);
    Image& window = MakeImage(world, panel, "Window", {kCenter, kCenter, {}, {760, 420}}, Rgba(28, 32, 48, 0.96f), 24);
    Localized(MakeText(world, window.gameObject(), "Title", {kTop, {0.5f, 1}, {0, -40}, {700, 90}}, "",
                       TextStyle{56, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()}),
              TextId::LeaveScreen);
    // Both buttons are 300 wide with a centred pivot: at x -170 and 170 they span -320 to -20 and
    // 20 to 320, a gap of 40 inside the 760 wide window. AddExitPanelNavigation finds them by
    // their object names.
    Button& menu =
        Localized(MakeButton(world, window.gameObject(), "ButtonMainMenu", {kBottom, {0.5f, 0}, {-170, 50}, {300, 110}},
                             Rgba(200, 70, 60), "", kButtonStyle),
                  TextId::MainMenu);
    Button& close =
        Localized(MakeButton(world, window.gameObject(), "ButtonClose", {kBottom, {0.5f, 0}, {170, 50}, {300, 110}},
                             Rgba(70, 90, 130), "", kButtonStyle),
                  TextId::Stay);
    // The listener holds a Ref and tests it, so a click does not touch a panel that has been
    // destroyed.
    Ref<GameObject> panelRef(&panel);
    // The controller is looked up at click time: the panel is built before AddMenu creates the
    // Menu, so there is none to capture yet.
    menu.onClick.AddListener([] {
        if (Menu* m = Menu::Instance()) m->ReturnMainMenu();
    });
    close.onClick.AddListener([panelRef] {
        if (panelRef) panelRef->SetActive(false);
        if (SoundManager* s = SoundManager::Instance()) s->PlayClickRight();
    });
    panel.SetActive(false);
    return panel;
}

namespace {

// "Menu" in its first form: a title, a line saying what comes here, the
// menu controller and the run's services.
void BuildPlaceholderScreen(World& world, const std::string& title, const std::string& note) {
    AddRunServices(world);
    GameObject& camera = AddMainCamera(world, "MainCamera");
    // Ten units back on z, so a camera looking along +z has the origin in front of it.
    camera.transform().localPosition = {0, 1, -10};
    GameObject& canvas = MakeCanvas(world, "Canvas", kScreenCanvasOrder);
    Image& backdrop = MakeImage(world, canvas, "Backdrop", {kCenter, kCenter, {}, {1920, 1080}}, Rgba(22, 26, 40));
    backdrop.useGradient = true;
    backdrop.gradientTop = Rgba(58, 44, 92);
    MakeText(world, canvas, "Title", {kCenter, kCenter, {0, 80}, {1600, 160}}, title, kTitleStyle);
    MakeText(world, canvas, "Note", {kCenter, kCenter, {0, -60}, {1600, 120}}, note, kNoteStyle);
    // The exit panel is made first, as an argument, because AddMenu stores its pointer in the
    // controller.
    AddMenu(world, &MakeExitPanel(world, canvas));
}

}  // namespace

// The sound manager comes from its template because it carries the bank's clips; the advertising
// object needs no such data and is made directly.
void AddRunServices(World& world) {
    world.Instantiate("SoundManager");
    world.CreateObject("Advertising").AddComponent<Advertising>();
}

void AddMenuMusic(World& world) { world.Instantiate("MenuSound"); }

Menu& AddMenu(World& world, GameObject* exitPanel) {
    AddFrontServices(world);
    GameObject& canvas = MakeCanvas(world, "TransitionCanvas", kOverlayCanvasOrder);
    GameObject& fade = MakeStretched(world, canvas, "BgTranstation");
    auto& image = fade.AddComponent<Image>();
    // The overlay starts black, so the scene is dark from the beginning until the menu controller
    // fades it in.
    image.color = Color::Black();
    image.raycastTarget = true;  // no clicks go through while the screen is dark
    // The controller sits on an object of its own, outside the overlay canvas, and reaches the
    // fade image and the panel through the two pointers set below.
    GameObject& controller = world.CreateObject("Menu");
    auto& menu = controller.AddComponent<Menu>();
    menu.bgTranstation = &image;
    menu.panelExitGame = exitPanel;
    return menu;
}

GameObject& AddMainCamera(World& world, const std::string& name) {
    GameObject& o = world.CreateObject(name);
    // The object's name is the caller's choice, but the tag is fixed, so the camera can be found
    // by tag in every scene that uses this.
    o.tag = "MainCamera";
    o.AddComponent<Camera>().fieldOfView = 55;
    return o;
}

void RegisterFlowScenes(World& world, RunSounds sounds) {
    // `sounds` is a copy, so filling in the bank leaves the caller's struct alone. This must come
    // before the lines below, which dereference the bank.
    if (!sounds.bank) sounds.bank = MakeSoundBank();
    RegisterSoundManager(world, *sounds.bank);
    RegisterOneShot(world, "SoundJump", sounds.bank->jump);
    RegisterOneShot(world, "SoundGunHit", sounds.bank->gunHit);
    RegisterOneShot(world, "SoundCoin", sounds.bank->coin);
    // A null music clip is passed on without a log entry, since RunSounds allows it.
    world.templates.Register(
        {"MenuSound", [music = sounds.menuMusic](World& w) -> GameObject& { return AddMenuSound(w, music); }});
    world.scenes.Register({"Menu", -1, [](World& w) {
                               // Of the three first forms this is the one that starts the menu
                               // music.
                               BuildPlaceholderScreen(w, "MAIN MENU", "The main menu comes here.");
                               AddMenuMusic(w);
                           }});
    // Worlds without the content (the match tests) still follow a fight to its next screen; the
    // game's own ladder and victory screens replace these (RegisterFrontEndScenes).
    world.scenes.Register({"ReadyGame", -1, [](World& w) { BuildPlaceholderScreen(w, "ARCADE LADDER", ""); }});
    world.scenes.Register({"Victory", -1, [](World& w) { BuildPlaceholderScreen(w, "VICTORY", ""); }});
}

}  // namespace kestrune
