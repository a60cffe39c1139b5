// Character select: the opening writes, the two turns, skins, stages, levels and the confirm paths.
#include "frontend/character_select.h"

#include <algorithm>

#include "frontend/menu.h"
#include "frontend/menu_sound.h"
#include "frontend/skin_setter.h"
#include "frontend/sound_manager.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/world.h"
#include "state/game_prefs.h"
#include "state/pref_keys.h"

namespace kestrune {

namespace {

// Runs the select screen as two turns sharing one confirm button and one character grid. Start
// resets the scores, stores the star table, restores the last pick and draws the ladder orders;
// the picks then go to the preferences, which is where the display helpers read them back.
// ButtonConfirmPlayer either leaves for the next scene or, in the versus-computer and training
// modes, moves `status` to the opponent's turn and points the button at ButtonConfirmEnemy. Stores
// therefore come before the ShowStars and ShowStages calls that depend on them.
constexpr int kEnemyLadderDraws = 2;  // two permutations of the 16 characters: "Enemy" 1..32
constexpr int kStageLadderDraws = 3;  // three permutations of the 7 stages: "Stage" 1..21
constexpr int kPlayerMark = 1;        // children of a character button's background
constexpr int kEnemyMark = 2;

void SetActive(const Ref<GameObject>& o, bool active) {
    if (o) o->SetActive(active);
}

// Looks the model up by the SkinSetter interface, so this screen does not depend on the concrete
// skin component. Null when the model is unset or has no such component.
SkinSetter* SkinOf(const Ref<GameObject>& model) { return model ? model->GetComponent<SkinSetter>() : nullptr; }

void ShowStarRow(const Ref<GameObject>& row, int value) {
    if (!row) return;
    // Each slot's child 0 is switched on for slots below the value: 3 turns on slots 0, 1 and 2
    // and turns the others off, so a lower rating also clears what an earlier character left.
    for (size_t slot = 0; slot < row->childCount(); ++slot) {
        GameObject* s = row->GetChild(slot);
        if (s && s->childCount() > 0) s->GetChild(0)->SetActive(int(slot) < value);
    }
}

}  // namespace

const CharacterSelect::Stars CharacterSelect::kStarTable[kCharacters] = {
    {4, 4, 2}, {4, 3, 3}, {3, 2, 5}, {5, 2, 3}, {4, 5, 1}, {5, 4, 1}, {3, 3, 4}, {4, 4, 2},
    {5, 3, 2}, {3, 5, 2}, {4, 3, 4}, {4, 4, 3}, {5, 3, 3}, {4, 3, 4}, {4, 4, 3}, {4, 5, 2},
};

const EnumInfo& ReflectEnum(CharacterSelect::Status) {
    static const EnumInfo e{"CharacterSelect.Status", {"PlayerTurn", "EnemyTurn"}};
    return e;
}

const TypeInfo& CharacterSelect::StaticType() {
    using C = CharacterSelect;
    static const TypeInfo t = DefineType<C, Behaviour>(
        "CharacterSelect", {KESTRUNE_FIELD(C, listCharacter),   KESTRUNE_FIELD(C, listEnemy),
                            KESTRUNE_FIELD(C, listStage),       KESTRUNE_FIELD(C, currentPlayer),
                            KESTRUNE_FIELD(C, currentEnemy),    KESTRUNE_FIELD(C, stageGO),
                            KESTRUNE_FIELD(C, backgroundStage), KESTRUNE_FIELD(C, listBackgroundButton),
                            KESTRUNE_FIELD(C, listIDEnemy),     KESTRUNE_FIELD(C, listIDEnemy1),
                            KESTRUNE_FIELD(C, listIDEnemy2),    KESTRUNE_FIELD(C, listIDStage),
                            KESTRUNE_FIELD(C, listIDStage1),    KESTRUNE_FIELD(C, listIDStage2),
                            KESTRUNE_FIELD(C, listIDStage3),    KESTRUNE_FIELD(C, idBackgroundPlayer),
                            KESTRUNE_FIELD(C, status),          KESTRUNE_FIELD(C, confirmButton),
                            KESTRUNE_FIELD(C, panelLevelEnemy), KESTRUNE_FIELD(C, attackStatusUI),
                            KESTRUNE_FIELD(C, hpStatusUI),      KESTRUNE_FIELD(C, defenseStatusUI),
                            KESTRUNE_FIELD(C, buttonSkinEnemy)},
        {Operation("SelectCharacter", &C::SelectCharacter), Operation("SelectStage", &C::SelectStage),
         Operation("ButtonConfirmPlayer", &C::ButtonConfirmPlayer),
         Operation("ButtonConfirmEnemy", &C::ButtonConfirmEnemy), Operation("ButtonLevelEnemy", &C::ButtonLevelEnemy),
         Operation("ButtonSetSkinPlayer", &C::ButtonSetSkinPlayer),
         Operation("ButtonSetSkinEnemy", &C::ButtonSetSkinEnemy)});
    return t;
}

// ---------------------------------------------------------------- opening

void CharacterSelect::Start() {
    World& w = world();
    GamePrefs prefs(w);
    prefs.SetTotalGame(0);
    prefs.SetScorePlayer(0);
    prefs.SetScoreEnemy(0);
    AttachConfirm(&CharacterSelect::ButtonConfirmPlayer);
    // The ratings must be stored before the first ShowStars below, because it reads them from the
    // preferences and not from this table.
    for (int i = 0; i < kCharacters; ++i) {
        prefs.SetAttackChar(i, kStarTable[i].attack);
        prefs.SetHPChar(i, kStarTable[i].hp);
        prefs.SetDefenseChar(i, kStarTable[i].defense);
    }

    const int m = prefs.MainIDSkin(int(listCharacter.size()));
    for (size_t i = 0; i < listCharacter.size(); ++i) {
        const bool chosen = int(i) == m;
        SetActive(listCharacter[i], chosen);
        MarkButton(i, chosen, kPlayerMark, chosen);
        if (!chosen) continue;
        idBackgroundPlayer = int(i);
        currentPlayer = listCharacter[i];
        // The opening restores the saved skin; a fresh pick in SelectCharacter starts from skin 0
        // instead.
        if (SkinSetter* skin = SkinOf(currentPlayer)) skin->SetSkin(prefs.SkinPlayer(skin->SkinCount()), true);
        ShowStars(int(i));
    }
    ShowStages();

    const std::string mode = prefs.ModeGame();
    // These two modes leave the screen on the first confirm, so the button says FIGHT! at once;
    // the other two still have the opponent's turn ahead. Arcade hides the stage picker.
    if (mode == pref::kModeArcade || mode == pref::kModeMultiplayer) {
        SetConfirmLabel("FIGHT!");
        SetActive(stageGO, mode == pref::kModeMultiplayer);
    } else if (mode == pref::kModeVersusComputer || mode == pref::kModeTraining) {
        SetConfirmLabel("CONFIRM!");
        SetActive(stageGO, true);
    }

    listIDEnemy.clear();
    // Asking for as many distinct values as the range holds yields a permutation, so each
    // character appears once in each half of the ladder. The two draws are independent: the last
    // of the first half may be the first of the second.
    listIDEnemy1 = ReturnListDistrict({}, kCharacters, kCharacters);
    listIDEnemy2 = ReturnListDistrict({}, kCharacters, kCharacters);
    for (const std::vector<int>* draw : {&listIDEnemy1, &listIDEnemy2})
        listIDEnemy.insert(listIDEnemy.end(), draw->begin(), draw->end());
    // Ladder places count from 1: list index 0 is stored as place 1, and index 16, the start of
    // the second permutation, as place 17.
    for (size_t j = 0; j < listIDEnemy.size(); ++j) prefs.SetEnemyAt(int(j) + 1, listIDEnemy[j]);

    const int stages = int(listStage.size());
    listIDStage.clear();
    // The stage count comes from the scene's list; with no stages the three draws are empty and no
    // stage place is written.
    listIDStage1 = ReturnListDistrict({}, stages, stages);
    listIDStage2 = ReturnListDistrict({}, stages, stages);
    listIDStage3 = ReturnListDistrict({}, stages, stages);
    for (const std::vector<int>* draw : {&listIDStage1, &listIDStage2, &listIDStage3})
        listIDStage.insert(listIDStage.end(), draw->begin(), draw->end());
    for (size_t j = 0; j < listIDStage.size(); ++j) prefs.SetStageAt(int(j) + 1, listIDStage[j]);
    // Checked at compile time: a character count or a number of draws that changes the ladder's
    // length stops the build here.
    static_assert(kEnemyLadderDraws * kCharacters == 32 && kStageLadderDraws == 3);
}

// Draws until enough distinct values are held, throwing repeats away. For a range of 3, draws of
// 2, 2, 0, 1 give {2, 0, 1}. Values already in `source` count towards maxList.
std::vector<int> CharacterSelect::ReturnListDistrict(std::vector<int> source, int maxList, int maxRandom) {
    // More distinct values than the range holds could never be drawn: the list stops at the range.
    maxList = std::min(maxList, maxRandom);
    // An empty range is answered before the loop, which could otherwise not produce a value.
    if (maxRandom <= 0) return source;
    for (;;) {
        const int r = world().random.Range(0, maxRandom);
        if (source.empty()) {
            source.push_back(r);
            continue;
        }
        // The length is tested after the draw, so one extra random number is used up before
        // returning; moving the test changes the sequence later draws see.
        if (int(source.size()) >= maxList) return source;
        if (std::find(source.begin(), source.end(), r) == source.end()) source.push_back(r);
    }
}

// ---------------------------------------------------------------- picks

void CharacterSelect::SelectCharacter(int id) {
    GamePrefs prefs(world());
    if (status == Status::PlayerTurn) {
        // Stored here for the player's turn; the opponent's pick goes under its own key below, so
        // the same grid button can serve both turns.
        prefs.SetMainIDSkin(id);
        for (size_t i = 0; i < listCharacter.size(); ++i) {
            const bool chosen = int(i) == id;
            SetActive(listCharacter[i], chosen);
            MarkButton(i, chosen, kPlayerMark, chosen);
            if (!chosen) continue;
            idBackgroundPlayer = int(i);
            if (SkinSetter* skin = SkinOf(listCharacter[i])) skin->SetSkin(0, true);
            currentPlayer = listCharacter[i];
            ShowStars(int(i));
        }
    } else {
        for (size_t i = 0; i < listEnemy.size(); ++i) {
            const bool chosen = int(i) == id;
            SetActive(listEnemy[i], chosen);
            // The background is lit for both fighters' buttons, but the opponent's mark shows on
            // its own button alone. With the player on 3 and the opponent on 5, buttons 3 and 5
            // are lit and the opponent's mark is on 5; the player's mark on 3 is not touched in
            // this turn.
            MarkButton(i, chosen || int(i) == idBackgroundPlayer, kEnemyMark, chosen);
            if (!chosen) continue;
            // Stored inside the match, so an id with no entry in the list does not replace the
            // stored opponent.
            prefs.SetEnemy(id);
            if (SkinSetter* skin = SkinOf(listEnemy[i])) skin->SetSkin(0, false);
            currentEnemy = listEnemy[i];
            ShowStars(id);
        }
    }
    PlayClick();
}

void CharacterSelect::SelectStage() {
    GamePrefs prefs(world());
    int next = prefs.Stage(int(listStage.size())) + 1;
    // Wraps at the end of the list: with 7 stages, 6 steps to 7 and becomes 0.
    if (next >= int(listStage.size())) next = 0;
    prefs.SetStage(next);
    // ShowStages reads the stage from the preferences, so it must follow SetStage.
    ShowStages();
    PlayClick();
}

void CharacterSelect::ButtonSetSkinPlayer() {
    SkinSetter* skin = SkinOf(currentPlayer);
    if (!skin) return;
    GamePrefs prefs(world());
    int next = prefs.SkinPlayer(skin->SkinCount()) + 1;
    // With a single skin, or none, the next index comes back to 0.
    if (next >= skin->SkinCount()) next = 0;
    prefs.SetSkinPlayer(next);
    skin->SetSkin(next, true);
}

void CharacterSelect::ButtonSetSkinEnemy() {
    // Until an opponent model has been set as current there is nothing to recolour, and the press
    // does nothing.
    SkinSetter* skin = SkinOf(currentEnemy);
    if (!skin) return;
    GamePrefs prefs(world());
    int next = prefs.SkinEnemy(skin->SkinCount()) + 1;
    if (next >= skin->SkinCount()) next = 0;
    prefs.SetSkinEnemy(next);
    skin->SetSkin(next, false);
}

// ---------------------------------------------------------------- confirm

void CharacterSelect::ButtonConfirmPlayer() {
    const std::string mode = GamePrefs(world()).ModeGame();
    if (mode == pref::kModeArcade) {
        FadeTo("ReadyGame");  // the menu music plays on into the ladder screen
    } else if (mode == pref::kModeMultiplayer) {
        StopMenuMusic();
        FadeTo("GameplayOnline");
    } else if (mode == pref::kModeVersusComputer || mode == pref::kModeTraining) {
        // The same button now carries the opponent's confirm, so the next press goes to
        // ButtonConfirmEnemy and does not run this method again.
        AttachConfirm(&CharacterSelect::ButtonConfirmEnemy);
        SetConfirmLabel("FIGHT!");
        if (buttonSkinEnemy) buttonSkinEnemy->interactable = true;
        GamePrefs prefs(world());
        for (size_t i = 0; i < listEnemy.size(); ++i) {
            // Entry 0 is the opponent until another is picked. It is stored below as well, so
            // confirming straight away fights the character that is shown.
            const bool chosen = i == 0;
            SetActive(listEnemy[i], chosen);
            MarkButton(i, chosen || int(i) == idBackgroundPlayer, kEnemyMark, chosen);
            if (!chosen) continue;
            prefs.SetEnemy(0);
            if (SkinSetter* skin = SkinOf(listEnemy[i])) skin->SetSkin(0, false);
            currentEnemy = listEnemy[i];
            ShowStars(0);
        }
        // From here SelectCharacter writes the opponent's pick and leaves the player's as
        // confirmed.
        status = Status::EnemyTurn;
    }
    PlayClick();
}

void CharacterSelect::ButtonConfirmEnemy() {
    const std::string mode = GamePrefs(world()).ModeGame();
    if (mode == pref::kModeVersusComputer) {
        // The fight does not start yet in this mode: ButtonLevelEnemy stores the chosen level and
        // loads the scene. Training has no level to ask for and leaves directly.
        SetActive(panelLevelEnemy, true);
    } else if (mode == pref::kModeTraining) {
        StopMenuMusic();
        FadeTo("Gameplay");
    }
    PlayClick();
}

void CharacterSelect::ButtonLevelEnemy(int level) {
    // Stored before the scene change, so the level is in the preferences when the fight scene
    // loads.
    GamePrefs(world()).SetLevelAI(level);
    StopMenuMusic();
    FadeTo("Gameplay");
    PlayClick();
}

// ---------------------------------------------------------------- helpers

void CharacterSelect::AttachConfirm(void (CharacterSelect::*action)()) {
    if (!confirmButton) return;
    // The old listener goes first; otherwise one press would run the player's and the opponent's
    // confirm together.
    confirmButton->onClick.RemoveAllListeners();
    // The listener holds a Ref instead of a bare `this`, so a press after this component is
    // destroyed finds null and does nothing.
    Ref<CharacterSelect> self(this);
    confirmButton->onClick.AddListener([self, action] {
        if (CharacterSelect* s = self.Get()) (s->*action)();
    });
}

void CharacterSelect::SetConfirmLabel(const char* label) {
    if (!confirmButton || confirmButton->gameObject().childCount() == 0) return;
    if (Text* text = confirmButton->gameObject().GetChild(0)->GetComponent<Text>()) text->text = label;
}

void CharacterSelect::ShowStars(int character) {
    GamePrefs prefs(world());
    ShowStarRow(attackStatusUI, prefs.AttackChar(character));
    ShowStarRow(hpStatusUI, prefs.HPChar(character));
    ShowStarRow(defenseStatusUI, prefs.DefenseChar(character));
}

void CharacterSelect::ShowStages() {
    const int s = GamePrefs(world()).Stage(int(listStage.size()));
    for (size_t j = 0; j < listStage.size(); ++j) {
        const bool shown = int(j) == s;
        SetActive(listStage[j], shown);
        // The picture list may be shorter than the stage list; a stage without a picture leaves
        // the background as it was.
        if (shown && backgroundStage && j < listSpriteStage.size()) backgroundStage->picture = listSpriteStage[j];
    }
}

// Sets button i's background and shows or hides one of its two marks.
void CharacterSelect::MarkButton(size_t i, bool selected, int mark, bool markShown) {
    // Characters without a button entry are skipped, so the loops over models need no matching
    // button count.
    if (i >= listBackgroundButton.size() || !listBackgroundButton[i]) return;
    Image& background = *listBackgroundButton[i];
    background.picture = selected ? seletecdSprite : normalSprite;
    GameObject& o = background.gameObject();
    // `mark` is a child index of the background, 1 or 2, so it is checked against the child count
    // before use.
    if (size_t(mark) < o.childCount()) o.GetChild(size_t(mark))->SetActive(markShown);
}

void CharacterSelect::FadeTo(const char* scene) {
    // The transition coroutine is started on this component with the target scene's name. Without
    // a menu there is no transition to play, so the scene loads at once.
    if (Menu* menu = Menu::Instance()) StartCoroutine(menu->TranstationEndScene(1, scene));
    else world().LoadScene(scene);
}

void CharacterSelect::StopMenuMusic() {
    if (MenuSound* music = MenuSound::Instance()) music->DestroyMenuSound();
}

void CharacterSelect::PlayClick() {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayClickRight();
}

}  // namespace kestrune
