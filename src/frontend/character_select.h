// CharacterSelect: the controller of the scene "CharacterSelect", which every mode passes through
// after the main menu. It lets the player pick the local fighter's character and skin, the stage,
// and against the computer also the opponent, its skin and (in "VersusComputer") the computer's
// level; it writes every choice to the preferences. At each opening it resets the match counters,
// writes the star ratings and draws a fresh Arcade ladder of opponents and stages.
// Models carry a SkinSetter (the fighters' skin component). Depends on the UI model, the menu
// controller's fade, the sound manager, the menu music and the preferences.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/picture.h"

namespace kestrune {

class Button;
class GameObject;
class Image;

class CharacterSelect : public Behaviour {
    KESTRUNE_COMPONENT(CharacterSelect)
public:
    enum class Status { PlayerTurn = 0, EnemyTurn = 1 };

    static constexpr int kCharacters = 16;
    static constexpr int kStars = 5;
    // Star ratings (attack, HP, defense) per character, 1..5: display values only.
    struct Stars {
        int attack, hp, defense;
    };
    static const Stars kStarTable[kCharacters];

    std::vector<Ref<GameObject>> listCharacter;  // the local fighter's models, index = character
    std::vector<Ref<GameObject>> listEnemy;      // the opponent's models
    std::vector<Ref<GameObject>> listStage;      // stage previews, index = stage
    std::vector<PicturePtr> listSpriteStage;     // stage pictures, same index
    Ref<GameObject> currentPlayer, currentEnemy;
    Ref<GameObject> stageGO;  // the stage selector group
    Ref<Image> backgroundStage;
    PicturePtr normalSprite, seletecdSprite;
    // Character button backgrounds; child 1 of each is the local fighter's mark, child 2 the opponent's.
    std::vector<Ref<Image>> listBackgroundButton;
    std::vector<int> listIDEnemy, listIDEnemy1, listIDEnemy2;
    std::vector<int> listIDStage, listIDStage1, listIDStage2, listIDStage3;
    int idBackgroundPlayer = 0;
    Status status = Status::PlayerTurn;
    Ref<Button> confirmButton;  // child 0 holds its label
    Ref<GameObject> panelLevelEnemy;
    Ref<GameObject> attackStatusUI, hpStatusUI, defenseStatusUI;  // 5 slots; child 0 of a slot: its star
    // The opponent's next-skin button (the scene starts it unusable).
    Ref<Button> buttonSkinEnemy;

    // Buttons.
    void SelectCharacter(int id);
    void SelectStage();
    void ButtonConfirmPlayer();
    void ButtonConfirmEnemy();
    void ButtonLevelEnemy(int level);
    void ButtonSetSkinPlayer();
    void ButtonSetSkinEnemy();

    // Fills `source` with distinct values drawn from 0..maxRandom-1 until it holds maxList of them.
    std::vector<int> ReturnListDistrict(std::vector<int> source, int maxList, int maxRandom);

    void Start() override;

private:
    void AttachConfirm(void (CharacterSelect::*action)());
    void SetConfirmLabel(const char* label);
    void ShowStars(int character);
    void ShowStages();
    void MarkButton(size_t i, bool selected, int mark, bool markShown);
    void FadeTo(const char* scene);
    void StopMenuMusic();
    void PlayClick();
};

const EnumInfo& ReflectEnum(CharacterSelect::Status);

}  // namespace kestrune
