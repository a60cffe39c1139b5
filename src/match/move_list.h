// The move list of one character, written from its follow-up lists so that it always tells the
// truth: every chain a player can press from neutral (each action once), with the button that
// requests each step. Depends on the standard library only.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace kestrune {

// The names the attack buttons show: English unless the caller gives the chosen language's.
struct ButtonLabels {
    std::string combo1 = "COMBO 1", combo2 = "COMBO 2", heavy = "HEAVY", skill = "SKILL";
};
// combo1 (actions 1..4), combo2 (5..8), heavy (9), skill (10), else "?".
std::string ButtonForAction(int action, const ButtonLabels& labels = {});
// "Attack1" .. "Attack9", "Skill".
std::string ActionName(int action);

// Chains from the openers of lists[0], each followed through the list of the attack that runs
// (Attack n: lists[n]; the Skill ends a chain), an action at most once per chain, ending where
// nothing new may follow or after `maxLength` steps; at most `maxChains`, in list order.
std::vector<std::vector<int>> MoveChains(const std::array<std::vector<int>, 10>& lists, size_t maxChains = 8,
                                         size_t maxLength = 5);
// "Attack1 (COMBO 1) > Attack2 (COMBO 1) > Skill (SKILL)".
std::string DescribeChain(const std::vector<int>& chain, const ButtonLabels& labels = {});
// Only the buttons, repeats counted: "COMBO 1 x2 > HEAVY > SKILL".
std::string ButtonsOfChain(const std::vector<int>& chain, const ButtonLabels& labels = {});
// DescribeChain of every MoveChains entry.
std::vector<std::string> MoveListLines(const std::array<std::vector<int>, 10>& lists, const ButtonLabels& labels = {},
                                       size_t maxChains = 8, size_t maxLength = 5);

}  // namespace kestrune
