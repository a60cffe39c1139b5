// The main menu's part of the menu controller: first-run defaults, rating and victory count, the
// mode buttons, the panels, the rate prompt and leaving the game; and the victory count of the
// "Victory" scene.
#include <string>

#include "frontend/menu.h"
#include "frontend/sound_manager.h"
#include "platform/game_object.h"
#include "platform/network_client.h"
#include "platform/text.h"
#include "platform/world.h"
#include "state/pref_keys.h"
#include "state/settings_keys.h"

namespace kestrune {

namespace {

// Prepares the main menu and victory scenes from the saved preferences and carries out the main
// menu's buttons. The two start steps copy preferences into labels and use stored numbers to pick
// one character and one stage to show. The preferences also carry state onward: a mode button
// stores the mode before the character select scene loads, and a stored rating answer keeps the
// rate prompt away. Labels, panels and list entries that are unset are skipped, so a scene may
// lack some of them.
constexpr int kRatePromptAfter = 6;  // finished matches since the prompt last showed
constexpr const char* kCharacterSelectScene = "CharacterSelect";

void SetText(const Ref<Text>& label, const std::string& text) {
    if (label) label->text = text;
}

void SetActive(const Ref<GameObject>& o, bool active) {
    if (o) o->SetActive(active);
}

// Shows entry `index` of the list and hides the others.
void ShowOnly(const std::vector<Ref<GameObject>>& list, int index) {
    // An index outside the list, such as -1, or 3 in a list of three, matches nothing and leaves
    // every entry hidden.
    for (size_t i = 0; i < list.size(); ++i) SetActive(list[i], int(i) == index);
}

}  // namespace

void Menu::StartMainMenu() {
    World& w = world();
    w.network().Disconnect();
    // The first layout variant and the first button set, always.
    SetActive(androidUI, true);
    SetActive(iosUI, false);
    SetActive(buttonAndroidForEnglish, true);
    SetActive(buttonAndroidForChina, false);
    w.prefs.SetInt(pref::kScorePlayer, 0);
    w.prefs.SetInt(pref::kScoreEnemy, 0);
    w.time.timeScale = 1;
    ShowOnly(listCharacter, w.prefs.GetInt(pref::kMainIDSkin));
    // Must run before the rating is read below, or a fresh store would not yet hold the 1000 to
    // show.
    WriteFirstRunDefaults(w);
    const std::string elo = std::to_string(w.prefs.GetInt(pref::kElo));
    const std::string victories = std::to_string(w.prefs.GetInt(pref::kVictory));
    for (const Ref<Text>* label : {&eloText, &eloTextIOS, &eloTextForChina}) SetText(*label, elo);
    for (const Ref<Text>* label : {&victoryText, &victoryTextIOS, &victoryTextForChina}) SetText(*label, victories);
    // At a count of 5 nothing shows; at 6 the panel opens and the count restarts from 0. Choosing
    // later stores no answer, so the prompt can return after six more; choosing never or rate
    // stores one and ends it.
    if (w.prefs.GetInt(pref::kCountRateGame) >= kRatePromptAfter && w.prefs.GetString(pref::kRateGame).empty()) {
        SetActive(panelRateGame, true);
        w.prefs.SetInt(pref::kCountRateGame, 0);
    }
    ShowOnly(listStage, w.prefs.GetInt(pref::kStage));
}

void Menu::StartVictory() {
    World& w = world();
    // The count goes up on each start of the scene, so this must run once per win: a stored 4
    // becomes 5, and the label shows 5.
    const int victories = w.prefs.GetInt(pref::kVictory) + 1;
    w.prefs.SetInt(pref::kVictory, victories);
    SetText(textInVictoryScene, std::to_string(victories));
    ShowOnly(listCharacter, w.prefs.GetInt(pref::kMainIDSkin));
    ShowOnly(listStage, w.prefs.GetInt(pref::kStage));
}

void Menu::EnterMode(const char* mode) {
    world().prefs.SetString(pref::kModeGame, mode);
    // The mode is stored first because this sequence ends by loading the next scene. It runs as a
    // coroutine, so the click sounds while the fade goes on.
    StartCoroutine(TranstationEndScene(1, kCharacterSelectScene));
    PlayClick();
}

void Menu::EnterArcade() { EnterMode(pref::kModeArcade); }
void Menu::EnterVersusComputer() { EnterMode(pref::kModeVersusComputer); }
void Menu::EnterTraining() { EnterMode(pref::kModeTraining); }
void Menu::EnterMultiplayer() { EnterMode(pref::kModeMultiplayer); }

void Menu::ShowPanel(const Ref<GameObject>& panel) {
    SetActive(panel, true);
    PlayClick();
}

void Menu::WriteFirstRunDefaults(World& w) {
    // A filled marker means the defaults were written before, so later calls leave the player's
    // rating and volumes alone.
    if (!w.prefs.GetString(pref::kFirstElo).empty()) return;
    w.prefs.SetInt(pref::kElo, 1000);
    w.prefs.SetFloat(pref::kEffectSoundVolume, 1.0f);
    w.prefs.SetFloat(pref::kBackgroundSoundVolume, 1.0f);
    w.prefs.SetString(pref::kFirstElo, pref::kOK);
}

void Menu::PanelSetting() { ShowPanel(panelSetting); }
void Menu::PanelMoreGames() { ShowPanel(panelMoreGames); }
void Menu::PanelEnterName() { ShowPanel(panelEnterName); }

void Menu::ExitGame() {
    PlayClick();
    world().log.Info("Leaving the game from the exit panel");
    world().Quit();
}

void Menu::NeverRateGame() {
    world().prefs.SetString(pref::kRateGame, pref::kOK);
    SetActive(panelRateGame, false);
    PlayClick();
}

void Menu::LaterRateGame() {
    SetActive(panelRateGame, false);
    PlayClick();
}

void Menu::RateGame() {
    World& w = world();
    // Stored before the page is tried, so a page that fails to open still ends the prompt.
    w.prefs.SetString(pref::kRateGame, pref::kOK);
    SetActive(panelRateGame, false);
    std::string url = w.prefs.GetString(pref::kGamePageUrl);
    if (url.empty()) url = KESTRUNE_GAME_PAGE;
    w.log.Info("Rate the game: opening " + url);
    std::string error;
    // openUrl may be unset, so it is tested before it is called; either failure only logs a
    // warning.
    if (!w.openUrl) w.log.Warning("Rate the game: this run cannot open pages (no desktop viewer)");
    else if (!w.openUrl(url, error)) w.log.Warning("Rate the game: " + error);
    PlayClick();
}

void Menu::Ranking() { PlayClick(); }

}  // namespace kestrune
