// The rules a character's follow-up lists (from0 .. from9) must keep so its chains work with the
// buttons: action numbers 1..10 only; from0 not empty; at most one attack per button in a list
// (attacks 1..4 share the first button, 5..8 the second); no list loops back into its own chain;
// every chain from neutral is 3 to 5 hits long (Attack10, which follows Attack9 by itself, and a
// final skill count); some chain ends in the skill; Attack9 / Attack10 and the knockdown attack can
// be reached. Depends on the standard library only.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

namespace kestrune {

using ComboLists = std::array<std::vector<int>, 10>;

constexpr int kMinChainHits = 3;
constexpr int kMaxChainHits = 5;

// False with the faulty key ("ListCombo.from3" or "ListCombo.from3[1]") and a reason.
bool CheckCombos(const ComboLists& lists, int knockdownAttack, std::string& key, std::string& why);

// Attacks 1..10 that some chain from neutral reaches.
std::set<int> ReachableAttacks(const ComboLists& lists);
// The most hits a chain starting with `attack` can land (lists assumed free of loops).
int LongestChain(const ComboLists& lists, int attack);
// The list in force while `attack` runs: its own, from9 for Attack10.
const std::vector<int>& FollowUps(const ComboLists& lists, int attack);

}  // namespace kestrune
