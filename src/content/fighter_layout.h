// The names of a fighter template's children and of its model's bones: the builder makes them,
// the clips' windows and bone tracks name them, and the validator checks the clips against them.
// Depends on the standard library only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

inline constexpr const char* kModelRoot = "Body";
inline constexpr const char* kRootPosition = "RootPosition";
inline constexpr const char* kBoxAttack = "BoxAttack";
inline constexpr const char* kBoxDamaged = "BoxDamaged";
inline constexpr const char* kBoxDefender = "BoxDefender";
inline constexpr const char* kCinematicCameraLeft = "CinematicCameraLeft";
inline constexpr const char* kCinematicCameraRight = "CinematicCameraRight";

// The effect anchors, in the order the fighter's anchor fields list them.
const std::vector<std::string>& FighterAnchorNames();
// Every child the builder makes below the root outside the model, model root first.
const std::vector<std::string>& FighterChildNames();
// The three boxes the clips switch on and off (each carries a BoxCollider).
bool IsFighterBox(std::string_view child);
// Paths below the fighter root of the model's animated bones ("Body/Hips/Chest/ArmR").
const std::vector<std::string>& FighterBonePaths();

}  // namespace kestrune
