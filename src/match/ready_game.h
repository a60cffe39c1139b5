// ReadyGame: the controller of the Arcade ladder screen "ReadyGame", shown before each ladder fight.
// Its opening resets the round wins, advances "TotalGame" (wrapping past 12 to 1), names the step,
// shows both fighters' portraits and models and the step's stage (copying "Stage" + n into
// "Stage") and sizes the progress bar; the fight button fades the menu music out and loads
// "Gameplay". The opponent model's skin component picks and stores its random skin.
// Depends on the UI model, the menu controller's fade, the sound manager, the menu music and the
// preferences.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/picture.h"

namespace kestrune {

class GameObject;
class Image;
class RectTransform;
class Text;

class ReadyGame : public Behaviour {
    KESTRUNE_COMPONENT(ReadyGame)
public:
    static constexpr int kLadderLength = 12;
    static constexpr float kBarWidth = 415;
    static constexpr float kBarHeight = 24;

    Ref<Text> gameText;
    std::vector<PicturePtr> listSpriteCharacter;  // one portrait per character
    Ref<Image> portrailPlayer, portrailEnemy;
    std::vector<Ref<GameObject>> listPlayer;  // one local-fighter model per character
    std::vector<Ref<GameObject>> listEnemy;   // one opponent model per character
    std::vector<Ref<GameObject>> listStage;   // one backdrop per stage
    Ref<RectTransform> fillProgress;

    // The bar's width for ladder step n: 415 x n / 12, within 0 .. 415.
    static float ProgressWidth(int n);

    void ButtonFight();
    void Start() override;
};

}  // namespace kestrune
