// The keyboard arrows and a gamepad on the local fighter's on-screen controls: the arrow keys (a
// pad's d-pad and left stick arrive as them) hold and release the on-screen arrows, so the double
// tap works from both; the pad's face buttons click the attack buttons and its left shoulder the
// defense-skill button, through the buttons' own click handlers. Depends on input.h and the match
// controller's controls.
#pragma once

namespace kestrune {

class GameManager;
class Input;
class Player;

// Called by the local fighter once per frame before its own step, like the controls' events.
// `releasesOnly` (the pause panel has the keys and the pad): arrows are let go, nothing is pressed.
void ApplyPadAndArrowKeys(Player& player, const Input& input, GameManager& gm, bool releasesOnly);

}  // namespace kestrune
