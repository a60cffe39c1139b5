// The rules a character's clips must keep for the fighters' operations to work as the game
// expects: every event is a fighter operation with the right argument; windows name the
// template's boxes and lie inside their clip; bones exist; what opens closes (cinematic camera,
// slow motion, run cancel windows, collision pass-through); the reactions, guard, evade, step back
// and defense skill carry their events; every attack hits, guards its hit with a BoxDefender
// window, lands before its combo window opens, stops its lunges, and throws or knocks down only
// where the character says. Depends on content.h and the animator's data types.
#pragma once

#include <string>

#include "content/content.h"

namespace kestrune {

// The earliest exit time of the follow-up transitions out of Attack`attack` (its combo window),
// or -1 when the graph has none.
float ComboExitTime(const AnimatorController& graph, int attack);

// Checks every clip the character's states use (its own set over the shared one). False with one
// message: the clip set's file, the character, the clip and what is wrong.
bool CheckCharacterClips(const CharacterDef& character, const AnimatorController& graph, std::string& error);

}  // namespace kestrune
