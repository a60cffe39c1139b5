// The fight's numbers that the fighters, the computer opponent and the pilot share, written once.
#pragma once

namespace kestrune {

inline constexpr float kSkillCost = 100;         // what the Skill spends, whatever the fighter's maxMana
inline constexpr float kDefenseSkillCost = 60;   // what the defense skill spends (and needs)
inline constexpr float kHitStopNormal = 0.15f;   // an attack's hit-stop, written into the opponent
inline constexpr float kHitStopShort = 0.05f;    // the knockdown move, the copy's Attack4 and the Skill
inline constexpr float kArenaEdge = 7.0f;        // a fighter beyond this x is in a corner
inline constexpr float kComboTimeOut = 2;        // seconds without a new attack that end a chain
inline constexpr float kGuardWithoutThreat = 1;  // seconds a guard holds with no attack coming

// The online rating: what a won and a lost round and quitting a running round change it by.
inline constexpr int kEloWin = 15;
inline constexpr int kEloLoss = -7;
inline constexpr int kEloQuit = -15;

}  // namespace kestrune
