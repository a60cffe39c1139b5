// The checks that tie the loaded content together, run at every start and by the tests: the graph
// has exactly the states and parameters the fighters name (and the opponent's graph makes the
// requests triggers); every character's stats are sane and match its star ratings, its combo
// lists and clips keep their rules (combo_rules.h, clip_rules.h), its skins and thrown weapon are
// complete; the stages' walls hold the fighters' start positions and lie beyond the camera's reach.
// Depends on content.h.
#pragma once

#include <string>

#include "content/content.h"

namespace kestrune {

// The camera follows the fighters only this far along x; the arena walls stand beyond it.
inline constexpr float kCameraLimitX = 6.5f;

// True when the content keeps every rule; else false with one message naming the file, the
// character (or stage) and the key.
bool ValidateContent(const Content& content, std::string& error);

// The part of ValidateContent about one character (stats, stars, combos, skins, throw, clips).
bool ValidateCharacter(const Content& content, const CharacterDef& character, std::string& error);
// The same without the clips, which need the animation graph: what a character file alone decides.
bool ValidateCharacterData(const Content& content, const CharacterDef& character, std::string& error);

// The animation vocabulary the fighters use.
const std::vector<std::string>& FighterStateNames();
const std::vector<std::string>& FighterParameterNames();
const std::vector<std::string>& OpponentTriggerNames();

}  // namespace kestrune
