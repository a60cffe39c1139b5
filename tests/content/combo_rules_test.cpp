// The chain rules of the follow-up lists, on small hand-made lists.
#include <gtest/gtest.h>

#include "content/combo_rules.h"

namespace kestrune {
namespace {

// A list set that keeps every rule: 1-2-3-4 then the skill, 5-6-7-8, 9 (-10) then the skill.
ComboLists Good() { return {{{1, 5, 9, 10}, {2}, {3}, {4}, {10}, {6}, {7}, {8}, {}, {10}}}; }

// One broken rule: edit spoils a fresh copy of Good(), and key and why are fragments that must
// occur in the reported place and reason, not the full texts.
struct Case {
    const char* what;
    void (*edit)(ComboLists&);
    const char* key;
    const char* why;
};

TEST(ComboRules, RefusesListsThatBreakTheChains) {
    // Length faults are reported at from0 because chains are measured from their openers. With
    // from4 = {6} the chain 1, 2, 3, 4, 6, 7, 8 has 7 hits; with from5 empty, Attack5 stands alone
    // with 1.
    const Case cases[] = {
        {"entry beyond 10",
         [](ComboLists& l) {
             // The list is from3 and the bad value 12 is its second entry, hence index 1 in the
             // key.
             l[3] = {4, 12};
         },
         "ListCombo.from3[1]", "1 .. 10"},
        {"entry 0",
         [](ComboLists& l) {
             l[0] = {0, 1};
         },
         "ListCombo.from0[0]", "1 .. 10"},
        {"nothing opens", [](ComboLists& l) { l[0] = {}; }, "ListCombo.from0", "empty"},
        {"only the skill opens", [](ComboLists& l) { l[0] = {10}; }, "ListCombo.from0", "no attack"},
        {"two first-button attacks",
         [](ComboLists& l) {
             l[1] = {2, 4};
         },
         "ListCombo.from1", "same button"},
        {"5 and 7 on the second button",
         [](ComboLists& l) {
             l[6] = {7, 5};
         },
         "ListCombo.from6", "same button"},
        {"a loop", [](ComboLists& l) { l[8] = {5}; }, "ListCombo.from8", "back into"},
        {"an attack that repeats itself", [](ComboLists& l) { l[2] = {2}; }, "ListCombo.from2", "back into"},
        {"Attack10 leads back into Attack9", [](ComboLists& l) { l[9] = {9}; }, "ListCombo.from9", "back into"},
        {"too long", [](ComboLists& l) { l[4] = {6}; }, "ListCombo.from0", "from Attack1 is 7 hits"},
        {"too short", [](ComboLists& l) { l[5] = {}; }, "ListCombo.from0", "from Attack5 is 1 hits"},
        {"no skill at a chain's end",
         [](ComboLists& l) {
             // Both lists that lead from an attack into the skill have to change. The 10 still in
             // from0 is an opener and does not count as a chain's end.
             l[4] = {};
             l[9] = {8};
         },
         "ListCombo", "skill"},
        {"no heavy attack",
         [](ComboLists& l) {
             // No other list of Good() holds 9, so without it as an opener neither Attack9 nor the
             // Attack10 behind it can be reached.
             l[0] = {1, 5};
         },
         "ListCombo", "Attack10"},
        {"knockdown unreachable",
         [](ComboLists& l) {
             // Attack8, the knockdown passed to CheckCombos, is entered from 7 alone. Ending the
             // second chain as 5, 6, skill leaves both 7 and 8 out of reach.
             l[7] = {};
             l[6] = {10};
         },
         "ListCombo", "knockdown"},
    };
    std::string key, why;
    // The unedited lists must pass first, or the refusals below could come from a fault in Good()
    // itself.
    ASSERT_TRUE(CheckCombos(Good(), 8, key, why)) << key << ": " << why;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComboLists lists = Good();
        c.edit(lists);
        // Cleared so that text left by the previous case cannot satisfy the searches below.
        key.clear();
        why.clear();
        EXPECT_FALSE(CheckCombos(lists, 8, key, why));
        EXPECT_NE(key.find(c.key), std::string::npos) << key;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

TEST(ComboRules, CountsAttack10AndTheSkillInAChain) {
    ComboLists l = Good();
    EXPECT_EQ(LongestChain(l, 1), 5);  // 1, 2, 3, 4, skill
    // The chain is 5, 6, 7, 8; from8 is empty, so no skill is added.
    EXPECT_EQ(LongestChain(l, 5), 4);
    EXPECT_EQ(LongestChain(l, 9), 3);  // 9, 10, skill
    l[9] = {5};                        // Attack10 goes on with from9: 9, 10, 5, 6, 7, 8
    EXPECT_EQ(LongestChain(l, 9), 6);
    EXPECT_EQ(ReachableAttacks(Good()), (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Duplicates only weigh the computer's pick; they break no rule.
    l = Good();
    l[0] = {1, 1, 5, 9, 10};
    std::string key, why;
    EXPECT_TRUE(CheckCombos(l, 8, key, why)) << key << ": " << why;
}

}  // namespace
}  // namespace kestrune
