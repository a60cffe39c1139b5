// The panels of the "Gameplay" scene above the HUD: the pause / exit panel (resume, move list,
// exit), the move-list panel with one page per character written from that character's follow-up
// lists, and the Training overlay with one page per character. Depends on the UI builders, the match
// controller and the move-list writer.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "frontend/interface_texts.h"

namespace kestrune {

class GameManager;
class GameObject;
class World;

// What a page says about one character.
struct CharacterSheet {
    std::string name, style, weapon;
    std::array<std::vector<int>, 10> combos;  // from0 .. from9
};

// Hidden; its buttons call the match controller's ResumeGame, ShowCommandList and ExitGame. `title`
// heads it: "PAUSED" offline; online, where the fight goes on behind it, a plain menu title.
GameObject& BuildPausePanel(World& world, GameObject& canvas, GameManager& gm, TextId title = TextId::Paused);
// Fills commandListPanel and listCommandList (one hidden page per sheet, index = character).
void BuildMoveList(World& world, GameObject& canvas, GameManager& gm, const std::vector<CharacterSheet>& sheets);
// Fills `tutorial` (hidden, child i the page of character i).
void BuildTutorial(World& world, GameObject& canvas, GameManager& gm, const std::vector<CharacterSheet>& sheets);

}  // namespace kestrune
