// The Arcade ladder screen: the step, both fighters, the stage, the progress bar, the fight button.
#include "match/ready_game.h"

#include <algorithm>
#include <string>

#include "frontend/menu.h"
#include "frontend/menu_sound.h"
#include "frontend/sound_manager.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/rect_transform.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/world.h"
#include "state/game_prefs.h"

namespace kestrune {

namespace {

// Prepares one ladder fight and starts it on request. Start moves the stored step on first, then
// uses that one number to look up the opponent and the stage and to size the bar. The fight button
// passes nothing on itself, since the step, the stage and the cleared round wins are already in
// the preferences by then.
void ShowOnly(const std::vector<Ref<GameObject>>& list, int index) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]) list[i]->SetActive(int(i) == index);
}

// An index without a portrait leaves the picture as it was, whereas ShowOnly hides the whole list
// for an index outside it.
void ShowPortrait(const Ref<Image>& image, const std::vector<PicturePtr>& portraits, int index) {
    if (image && index >= 0 && size_t(index) < portraits.size()) image->picture = portraits[size_t(index)];
}

}  // namespace

const TypeInfo& ReadyGame::StaticType() {
    static const TypeInfo t = DefineType<ReadyGame, Behaviour>(
        "ReadyGame",
        {KESTRUNE_FIELD(ReadyGame, gameText), KESTRUNE_FIELD(ReadyGame, portrailPlayer),
         KESTRUNE_FIELD(ReadyGame, portrailEnemy), KESTRUNE_FIELD(ReadyGame, listPlayer),
         KESTRUNE_FIELD(ReadyGame, listEnemy), KESTRUNE_FIELD(ReadyGame, listStage),
         KESTRUNE_FIELD(ReadyGame, fillProgress)},
        {Operation("ButtonFight", &ReadyGame::ButtonFight)});
    return t;
}

// Step 3 gives 415 x 3 / 12 = 103.75; the clamp holds steps below 0 or past 12 to the bar's ends.
float ReadyGame::ProgressWidth(int n) {
    return std::clamp(kBarWidth * float(n) / float(kLadderLength), 0.0f, kBarWidth);
}

void ReadyGame::Start() {
    World& w = world();
    GamePrefs prefs(w);
    prefs.SetScorePlayer(0);
    prefs.SetScoreEnemy(0);
    // The step moves at each opening of the screen, not at a win: a stored 11 becomes 12, and a
    // stored 12 becomes 13 and wraps to 1.
    int n = prefs.TotalGame() + 1;
    if (n > kLadderLength) n = 1;
    prefs.SetTotalGame(n);
    if (gameText) gameText->text = "GAME " + std::to_string(n);

    // The ladder keys come from character select; an outside value reads as 0 (with a log line).
    const int characters = int(std::max(listPlayer.size(), listSpriteCharacter.size()));
    // The limit is the longer of the two lists, so a key can lie past the end of the shorter one;
    // the helpers below check for that.
    const int e = prefs.EnemyAt(n, characters);
    const int m = prefs.MainIDSkin(characters);
    ShowPortrait(portrailPlayer, listSpriteCharacter, m);
    ShowPortrait(portrailEnemy, listSpriteCharacter, e);
    ShowOnly(listPlayer, m);
    ShowOnly(listEnemy, e);

    const int s = prefs.StageAt(n, int(listStage.size()));
    prefs.SetStage(s);
    ShowOnly(listStage, s);

    if (fillProgress) fillProgress->sizeDelta = {ProgressWidth(n), kBarHeight};
}

void ReadyGame::ButtonFight() {
    if (MenuSound* music = MenuSound::Instance()) music->DestroyMenuSound();
    // With a menu the coroutine is given the scene name; without one the scene loads directly, so
    // the button still works.
    if (Menu* menu = Menu::Instance()) StartCoroutine(menu->TranstationEndScene(1, "Gameplay"));
    else world().LoadScene("Gameplay");
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayClickRight();
}

}  // namespace kestrune
