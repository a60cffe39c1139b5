// Arrow keys and pad buttons onto the on-screen controls.
#include "fighters/gamepad.h"

#include "fighters/player.h"
#include "match/game_manager.h"
#include "platform/button.h"
#include "platform/input.h"

namespace kestrune {

namespace {

// An arrow follows its key: held from the frame it goes down to the frame it comes up.
void FollowKey(const Input& input, KeyCode key, Player& player, void (Player::*press)(bool), bool releasesOnly) {
    if (!releasesOnly && input.GetKeyDown(key)) (player.*press)(true);
    if (input.GetKeyUp(key)) (player.*press)(false);
}

// A click through the button, so a hidden or unusable button ignores the pad as it ignores a finger.
void ClickOnPress(const Input& input, KeyCode key, Button* button) {
    if (button && input.GetKeyDown(key)) button->Click();
}

}  // namespace

void ApplyPadAndArrowKeys(Player& player, const Input& input, GameManager& gm, bool releasesOnly) {
    FollowKey(input, KeyCode::LeftArrow, player, &Player::ButtonPressLeft, releasesOnly);
    FollowKey(input, KeyCode::RightArrow, player, &Player::ButtonPressRight, releasesOnly);
    FollowKey(input, KeyCode::UpArrow, player, &Player::ButtonPressUp, releasesOnly);
    FollowKey(input, KeyCode::DownArrow, player, &Player::ButtonPressDown, releasesOnly);
    if (releasesOnly) return;
    ClickOnPress(input, KeyCode::PadA, gm.combo1.Get());
    ClickOnPress(input, KeyCode::PadB, gm.combo2.Get());
    ClickOnPress(input, KeyCode::PadX, gm.heavyAttack.Get());
    ClickOnPress(input, KeyCode::PadY, gm.attackSkill.Get());
    ClickOnPress(input, KeyCode::PadLeftShoulder, gm.defenseSkill.Get());
    // The keyboard's keys of the five buttons (rebindable in the settings).
    ClickOnPress(input, KeyCode::Alpha1, gm.combo1.Get());
    ClickOnPress(input, KeyCode::Alpha2, gm.combo2.Get());
    ClickOnPress(input, KeyCode::Alpha3, gm.heavyAttack.Get());
    ClickOnPress(input, KeyCode::Alpha4, gm.attackSkill.Get());
    ClickOnPress(input, KeyCode::Alpha5, gm.defenseSkill.Get());
}

}  // namespace kestrune
