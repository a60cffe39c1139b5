// Chain analysis of the follow-up lists.
#include "content/combo_rules.h"

#include <algorithm>

namespace kestrune {

namespace {

std::string ListKey(int k) { return "ListCombo.from" + std::to_string(k); }

// Depth-first search for a list entry that leads back into its own chain: `from` is the attack
// whose list holds it, `to` the attack it leads back to. `state` 0 new, 1 open, 2 done.
bool Loops(const ComboLists& lists, int attack, std::array<int, 11>& state, int& from, int& to) {
    state[size_t(attack)] = 1;
    std::vector<int> next;
    for (int n : FollowUps(lists, attack))
        if (n != 10) next.push_back(n);
    if (attack == 9) next.push_back(10);  // Attack9 flows into Attack10
    for (int n : next) {
        // Only the innermost call sets `from` and `to`; the outer calls just pass true up, so the
        // pair names the entry that closes the loop.
        if (state[size_t(n)] == 1) return from = attack, to = n, true;
        if (state[size_t(n)] == 0 && Loops(lists, n, state, from, to)) return true;
    }
    // Done means nothing below this attack loops, so branches that meet here later skip it.
    state[size_t(attack)] = 2;
    return false;
}

}  // namespace

const std::vector<int>& FollowUps(const ComboLists& lists, int attack) {
    return lists[size_t(attack == 10 ? 9 : attack)];
}

// A 10 in a list is not followed, so Attack10 is in the result only when Attack9 is. An attack is
// expanded on its first insertion alone, which ends the walk even on looping lists.
std::set<int> ReachableAttacks(const ComboLists& lists) {
    std::set<int> seen;
    std::vector<int> todo;
    for (int n : lists[0])
        if (n >= 1 && n <= 9) todo.push_back(n);
    while (!todo.empty()) {
        int a = todo.back();
        todo.pop_back();
        if (!seen.insert(a).second) continue;
        if (a == 9) todo.push_back(10);
        for (int n : FollowUps(lists, a))
            if (n >= 1 && n <= 9) todo.push_back(n);
    }
    return seen;
}

// A loop would recurse forever, so CheckCombos calls this only after its loop check. A 10 in a
// list counts as one closing hit: with from1 = {2} and from2 = {10}, Attack2 gives 2 and Attack1
// gives 3. Attack9 also takes the path through Attack10, which reads from9 again, so an empty
// from9 still gives 2.
int LongestChain(const ComboLists& lists, int attack) {
    int best = 0;
    for (int n : FollowUps(lists, attack)) best = std::max(best, n == 10 ? 1 : LongestChain(lists, n));
    if (attack == 9) best = std::max(best, LongestChain(lists, 10));
    return 1 + best;
}

// Stops at the first fault. The order matters: the range check comes first because the later steps
// index arrays by these numbers, and the loop check precedes the chain lengths.
bool CheckCombos(const ComboLists& lists, int knockdownAttack, std::string& key, std::string& why) {
    for (int k = 0; k < 10; ++k) {
        const std::vector<int>& list = lists[size_t(k)];
        int first = 0, second = 0;  // the attack of each button already in the list
        for (size_t i = 0; i < list.size(); ++i) {
            int n = list[i];
            if (n < 1 || n > 10) {
                key = ListKey(k) + "[" + std::to_string(i) + "]";
                why = std::to_string(n) + " is not an action number 1 .. 10";
                return false;
            }
            if (n > 8) continue;  // 9 and 10 have a button each
            // Repeating the same number is accepted; only two different attacks on one button
            // clash. {1, 5, 9, 10} passes, {1, 3} does not.
            int& slot = n <= 4 ? first : second;
            if (slot != 0 && slot != n) {
                key = ListKey(k);
                why = "holds " + std::to_string(slot) + " and " + std::to_string(n) +
                      ", which the same button requests: one press would ask for both";
                return false;
            }
            slot = n;
        }
    }
    if (lists[0].empty()) {
        key = ListKey(0);
        why = "is empty: no chain could start";
        return false;
    }
    std::array<int, 11> state{};
    // Starts from every attack, not just those in from0, so a loop that no chain reaches is
    // rejected too.
    for (int a = 1; a <= 10; ++a) {
        int from = 0, to = 0;
        if (state[size_t(a)] == 0 && Loops(lists, a, state, from, to)) {
            key = ListKey(from == 10 ? 9 : from);
            why = "leads back into its own chain (to Attack" + std::to_string(to) + ")";
            return false;
        }
    }
    bool opener = false;
    for (int n : lists[0]) {
        if (n == 10) continue;
        opener = true;
        // Only the longest continuation is measured, so a shorter branch beside it passes.
        int hits = LongestChain(lists, n);
        if (hits < kMinChainHits || hits > kMaxChainHits) {
            key = ListKey(0);
            why = "the longest chain from Attack" + std::to_string(n) + " is " + std::to_string(hits) +
                  " hits; chains are " + std::to_string(kMinChainHits) + " to " + std::to_string(kMaxChainHits);
            return false;
        }
    }
    if (!opener) {
        key = ListKey(0);
        why = "holds no attack to open a chain";
        return false;
    }
    std::set<int> reach = ReachableAttacks(lists);
    bool skillEnds = false;
    // from0 is not among the lists scanned here, so a skill entered straight from neutral does not
    // count as a chain ending.
    for (int a : reach)
        for (int n : FollowUps(lists, a)) skillEnds = skillEnds || n == 10;
    // The remaining faults belong to no single list, so the key names the whole table.
    key = "ListCombo";
    if (!skillEnds) return why = "no chain ends in the skill (10)", false;
    if (!reach.count(10)) return why = "Attack9, and so Attack10, is in no chain", false;
    if (!reach.count(knockdownAttack))
        return why = "the knockdown attack Attack" + std::to_string(knockdownAttack) + " is in no chain", false;
    key.clear();
    return true;
}

}  // namespace kestrune
