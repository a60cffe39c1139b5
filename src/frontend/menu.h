// Menu: the front-end controller every scene holds. It fades the scene in from black when it starts,
// offers the fade-out-and-load sequence every scene change uses, and handles the device back key
// with its exit panel (which also pauses "Gameplay"). The main menu, victory and settings parts of
// the same controller build on these fields. Depends on behaviour.h, the UI model, the sound manager
// and the advertising requests.
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object.h"

namespace kestrune {

class GameObject;
class Image;
class Text;
class UINavigation;

class Menu : public Behaviour {
    KESTRUNE_COMPONENT(Menu)
public:
    static constexpr float kTargetFrameRate = 300;

    // The current scene's menu controller, set on creation; null before one exists.
    static Menu* Instance();
    // The defaults of the game's first start ("Elo" 1000, both volumes full), written once per store
    // by the main menu's start; a scene opened directly on a fresh store takes them first.
    static void WriteFirstRunDefaults(World& world);

    Ref<GameObject> androidUI, iosUI;
    Ref<GameObject> buttonAndroidForEnglish, buttonAndroidForChina;
    Ref<GameObject> panelSetting, panelMoreGames, panelEnterName, panelRateGame;
    Ref<GameObject> panelExitGame;  // the exit panel; in fight scenes also the pause panel
    Ref<GameObject> panelCommingSoon, panelPopupAds;
    Ref<Text> namePlayerText;
    Ref<Text> eloText, victoryText;
    Ref<Text> eloTextIOS, victoryTextIOS;
    Ref<Text> eloTextForChina, victoryTextForChina;
    Ref<GameObject> buttonStart;
    Ref<Image> bgTranstation;  // the full-screen overlay of the fades
    std::vector<Ref<GameObject>> listCharacter;
    std::vector<Ref<GameObject>> listStage;
    Ref<Text> textInVictoryScene;
    Ref<Text> idSkinPlayerText, idSkinEnemyText;

    // Fade in from black over `time` seconds of scaled time; the caller runs it.
    Sequence TranstationStartScene(float time);
    // Fade out to black over `time` seconds, then load `nameScene`; the caller runs it.
    Sequence TranstationEndScene(float time, std::string nameScene);

    // Buttons.
    void ButtonBack();
    void ReturnMainMenu();
    void ReturnMainMenuNoAds();
    // The main menu's buttons (menu_main.cpp).
    void EnterArcade();
    void EnterVersusComputer();
    void EnterTraining();
    void EnterMultiplayer();
    void PanelSetting();
    void PanelMoreGames();
    void PanelEnterName();
    void ExitGame();
    void NeverRateGame();
    void LaterRateGame();
    void RateGame();
    void Ranking();

    // Keyboard and pad navigation of the scene; while it has a panel open, the back key is its.
    Ref<UINavigation> navigation;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    bool ExitPanelShown() const;
    void OpenExitPanel();
    void PlayClick();
    // The scene-specific steps of Start (menu_main.cpp).
    void StartMainMenu();
    void StartVictory();
    void EnterMode(const char* mode);
    void ShowPanel(const Ref<GameObject>& panel);
};

}  // namespace kestrune
