// The move list of one character, written from its follow-up lists so that it always tells the
// truth: every chain a player can press from neutral (each action once), with the button that
// requests each step. Depends on the standard library only.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace kestrune {

// "COMBO 1" (actions 1..4), "COMBO 2" (5..8), "HEAVY" (9), "SKILL" (10).
const char* ButtonForAction(int action);
// "Attack1" .. "Attack9", "Skill".
std::string ActionName(int action);

// Chains from the openers of lists[0], each followed through the list of the attack that runs
// (Attack n: lists[n]; the Skill ends a chain), an action at most once per chain, ending where
// nothing new may follow or after `maxLength` steps; at most `maxChains`, in list order.
std::vector<std::vector<int>> MoveChains(const std::array<std::vector<int>, 10>& lists, size_t maxChains = 8,
                                         size_t maxLength = 5);
// "Attack1 (COMBO 1) > Attack2 (COMBO 1) > Skill (SKILL)".
std::string DescribeChain(const std::vector<int>& chain);
// Only the buttons, repeats counted: "COMBO 1 x2 > HEAVY > SKILL".
std::string ButtonsOfChain(const std::vector<int>& chain);
// DescribeChain of every MoveChains entry.
std::vector<std::string> MoveListLines(const std::array<std::vector<int>, 10>& lists, size_t maxChains = 8,
                                       size_t maxLength = 5);

}  // namespace kestrune
