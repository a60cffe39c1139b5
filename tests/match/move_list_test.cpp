// The move list written from the follow-up lists: every chain from neutral, each action once.
#include <gtest/gtest.h>

#include "match/move_list.h"

namespace kestrune {
namespace {

TEST(MoveList, ChainsFollowTheListsOfTheRunningAttack) {
    std::array<std::vector<int>, 10> lists;
    lists[0] = {1, 5, 1};  // an entry listed twice opens once
    lists[1] = {1, 2};     // Attack1 may repeat itself: shown once
    lists[2] = {3, 9};
    lists[3] = {10};
    lists[5] = {6};
    lists[6] = {};
    lists[9] = {11, 0, 5};  // out-of-range entries are never shown
    std::vector<std::string> lines = MoveListLines(lists);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Attack1 (COMBO 1) > Attack2 (COMBO 1) > Attack3 (COMBO 1) > Skill (SKILL)");
    EXPECT_EQ(lines[1],
              "Attack1 (COMBO 1) > Attack2 (COMBO 1) > Attack9 (HEAVY) > Attack5 (COMBO 2) > Attack6 (COMBO 2)");
    EXPECT_EQ(lines[2], "Attack5 (COMBO 2) > Attack6 (COMBO 2)");
}

TEST(MoveList, LimitsAndEmptyLists) {
    std::array<std::vector<int>, 10> lists;
    EXPECT_TRUE(MoveListLines(lists).empty());  // nothing opens a chain
    lists[0] = {1, 2, 3, 4};
    EXPECT_EQ(MoveListLines(lists, {}, 2).size(), 2u);
    lists[1] = {2};
    lists[2] = {3};
    lists[3] = {4};
    lists[4] = {1};
    EXPECT_EQ(MoveListLines(lists, {}, 1, 3).front(), "Attack1 (COMBO 1) > Attack2 (COMBO 1) > Attack3 (COMBO 1)");
    EXPECT_EQ(ButtonsOfChain({1, 5, 9, 10}), "COMBO 1 > COMBO 2 > HEAVY > SKILL");
    EXPECT_EQ(ButtonsOfChain({1, 2, 4, 6, 7, 10}), "COMBO 1 x3 > COMBO 2 x2 > SKILL");
}

}  // namespace
}  // namespace kestrune
