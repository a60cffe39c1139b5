// The scene flow of the menu controller: fades, the back key and the returns to the main menu.
#include "frontend/menu.h"

#include "frontend/desktop_settings.h"
#include "frontend/key_bindings.h"
#include "frontend/sound_manager.h"
#include "frontend/ui_navigation.h"
#include "platform/advertising.h"
#include "platform/game_object.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Takes a scene from fade-in to fade-out for the menu controller. Start applies settings and key
// bindings, then fades in from black; Update and ButtonBack open the exit panel; the two
// ReturnMainMenu methods darken the screen and load the menu scene. The fades count the World's
// deltaTime, while opening the exit panel in a fight sets the time scale to 0, so the scale must
// be back at 1 before a fade can finish.
constexpr const char* kGameplayScene = "Gameplay";
constexpr const char* kGameplayOnlineScene = "GameplayOnline";
constexpr const char* kMenuScene = "Menu";

// Switches on both the object and its image, since TranstationStartScene turns both off when it
// ends.
void ShowOverlay(Image& overlay, float alpha) {
    overlay.gameObject().SetActive(true);
    overlay.SetEnabled(true);
    overlay.color = Color{0, 0, 0, alpha};
}

}  // namespace

const TypeInfo& Menu::StaticType() {
    static const TypeInfo t = DefineType<Menu, Behaviour>(
        "Menu",
        {KESTRUNE_FIELD(Menu, androidUI),
         KESTRUNE_FIELD(Menu, iosUI),
         KESTRUNE_FIELD(Menu, buttonAndroidForEnglish),
         KESTRUNE_FIELD(Menu, buttonAndroidForChina),
         KESTRUNE_FIELD(Menu, panelSetting),
         KESTRUNE_FIELD(Menu, panelMoreGames),
         KESTRUNE_FIELD(Menu, panelEnterName),
         KESTRUNE_FIELD(Menu, panelRateGame),
         KESTRUNE_FIELD(Menu, panelExitGame),
         KESTRUNE_FIELD(Menu, panelCommingSoon),
         KESTRUNE_FIELD(Menu, panelPopupAds),
         KESTRUNE_FIELD(Menu, namePlayerText),
         KESTRUNE_FIELD(Menu, eloText),
         KESTRUNE_FIELD(Menu, victoryText),
         KESTRUNE_FIELD(Menu, eloTextIOS),
         KESTRUNE_FIELD(Menu, victoryTextIOS),
         KESTRUNE_FIELD(Menu, eloTextForChina),
         KESTRUNE_FIELD(Menu, victoryTextForChina),
         KESTRUNE_FIELD(Menu, buttonStart),
         KESTRUNE_FIELD(Menu, bgTranstation),
         KESTRUNE_FIELD(Menu, listCharacter),
         KESTRUNE_FIELD(Menu, listStage),
         KESTRUNE_FIELD(Menu, textInVictoryScene),
         KESTRUNE_FIELD(Menu, idSkinPlayerText),
         KESTRUNE_FIELD(Menu, idSkinEnemyText),
         KESTRUNE_FIELD(Menu, navigation)},
        {Operation("ButtonBack", &Menu::ButtonBack), Operation("ReturnMainMenu", &Menu::ReturnMainMenu),
         Operation("ReturnMainMenuNoAds", &Menu::ReturnMainMenuNoAds), Operation("EnterArcade", &Menu::EnterArcade),
         Operation("EnterVersusComputer", &Menu::EnterVersusComputer), Operation("EnterTraining", &Menu::EnterTraining),
         Operation("EnterMultiplayer", &Menu::EnterMultiplayer), Operation("PanelSetting", &Menu::PanelSetting),
         Operation("PanelMoreGames", &Menu::PanelMoreGames), Operation("PanelEnterName", &Menu::PanelEnterName),
         Operation("ExitGame", &Menu::ExitGame), Operation("NeverRateGame", &Menu::NeverRateGame),
         Operation("LaterRateGame", &Menu::LaterRateGame), Operation("RateGame", &Menu::RateGame),
         Operation("Ranking", &Menu::Ranking)});
    return t;
}

Menu* Menu::Instance() {
    World* w = World::Current();
    return w ? w->GetInstance<Menu>() : nullptr;
}

void Menu::Awake() { world().SetInstance(this); }

void Menu::Start() {
    // Set ahead of ApplyDesktopSettings, so that the player's own pacing is applied after this
    // default.
    world().graphics().quality.targetFrameRate = int(kTargetFrameRate);
    // The player's window, pacing and scale settings, and the fight's key bindings in fights only.
    ApplyDesktopSettings(world());
    const std::string& scene = world().activeSceneName();
    // Runs in menu scenes too, where passing false replaces a map left over from a fight with an
    // empty one.
    ApplyKeyBindings(world(), scene == kGameplayScene || scene == kGameplayOnlineScene || scene == "GameplayTest");
    if (world().activeSceneName() == kMenuScene) StartMainMenu();
    if (world().activeSceneName() == "Victory") StartVictory();
    StartCoroutine(TranstationStartScene(1));
    if (Advertising* ads = world().GetInstance<Advertising>()) {
        if (world().activeSceneName() == kMenuScene) ads->RequestBanner();
        // Loaded in each scene with a controller, so that one can be ready when ReturnMainMenu
        // shows it.
        ads->LoadInterstitial();
    }
}

void Menu::Update() {
    // In "GameplayOnline" the match controller owns the back key.
    if (world().activeSceneName() == kGameplayOnlineScene) return;
    // With the exit panel already up, the key neither opens it again nor clicks.
    if (!world().input.GetBackKeyDown() || ExitPanelShown()) return;
    // Another panel with a close button is open: the back key closes it (the navigation's
    // business). One without (the level panel) leaves the key to the exit panel.
    if (navigation && navigation->BackTaken()) return;
    OpenExitPanel();
    PlayClick();
}

// A missing panel counts as not shown.
bool Menu::ExitPanelShown() const { return panelExitGame && panelExitGame->activeSelf(); }

void Menu::OpenExitPanel() {
    if (panelExitGame) panelExitGame->SetActive(true);
    // Stops the clock in this scene alone; an online match keeps running behind the panel.
    if (world().activeSceneName() == kGameplayScene) world().time.timeScale = 0;
}

void Menu::PlayClick() {
    if (SoundManager* sound = world().GetInstance<SoundManager>()) sound->PlayClickRight();
}

// Unlike Update, opens the panel without asking about the scene or the navigation.
void Menu::ButtonBack() {
    if (ExitPanelShown()) return;
    OpenExitPanel();
    PlayClick();
}

void Menu::ReturnMainMenu() {
    // At scale 0 deltaTime stays 0, so the fade would never reach full black and the scene would
    // never load.
    world().time.timeScale = 1;
    StartCoroutine(TranstationEndScene(1, kMenuScene));
    if (Advertising* ads = world().GetInstance<Advertising>()) ads->ShowInterstitial();
    PlayClick();
}

void Menu::ReturnMainMenuNoAds() {
    // A paused fight must not hold the fade.
    world().time.timeScale = 1;
    StartCoroutine(TranstationEndScene(1, kMenuScene));
    PlayClick();
}

// The sequences keep only the overlay and the World, so a controller of another object can run them.
Sequence Menu::TranstationStartScene(float time) {
    Ref<Image> overlay = bgTranstation;
    World& w = world();
    // With nothing to fade, the sequence ends at once and changes nothing.
    if (!overlay) co_return;
    ShowOverlay(*overlay, 1);
    float elapsed = 0;
    // Shows full black for a frame before the time starts to count.
    co_await NextFrame{};
    // The overlay is tested again after each wait, as it may have been destroyed in between.
    while (overlay && overlay->color.a > 0) {
        elapsed += w.time.deltaTime;
        // With time 1, an elapsed 0.25 gives alpha 0.75. From 1 on, Clamp01 gives exactly 0, which
        // ends the loop.
        overlay->color = Color{0, 0, 0, Mathf::Clamp01(1 - elapsed / time)};
        co_await NextFrame{};
    }
    if (overlay) {
        overlay->SetEnabled(false);
        overlay->gameObject().SetActive(false);
    }
}

// Takes the name by value so that the sequence owns a copy. A reference to the caller's temporary
// would be dead after the first wait.
Sequence Menu::TranstationEndScene(float time, std::string nameScene) {
    Ref<Image> overlay = bgTranstation;
    World& w = world();
    if (overlay) ShowOverlay(*overlay, 0);
    float elapsed = 0;
    co_await NextFrame{};
    // Without an overlay the wait is the same, only nothing darkens.
    float alpha = 0;
    // The exact comparison is sound because Clamp01 returns 1 itself once elapsed reaches time:
    // 0.5 of 1 gives 0.5, and 1.02 gives 1.
    while (alpha != 1) {
        elapsed += w.time.deltaTime;
        alpha = Mathf::Clamp01(elapsed / time);
        if (overlay) overlay->color = Color{0, 0, 0, alpha};
        co_await NextFrame{};
    }
    // Reached only at full black, so the change of scene isn't seen.
    w.LoadScene(nameScene);
}

}  // namespace kestrune
