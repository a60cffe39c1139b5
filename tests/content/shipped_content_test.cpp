// The content that ships in data/ loads and keeps every rule, matches the star table of the
// character select screen, and covers what the game's design asks of the cast.
#include <gtest/gtest.h>

#include <set>

#include "content/combo_rules.h"
#include "content_fixture.h"

namespace kestrune {
namespace {

TEST(ShippedContent, MatchesTheCharacterSelectStarTable) {
    auto content = test::ShippedContent();
    ASSERT_TRUE(content);
    ASSERT_EQ(content->characters.size(), 16u);
    ASSERT_EQ(content->stages.size(), 7u);
    // Attack, HP and defense stars of characters 0..15 as the character select screen shows them.
    const int stars[16][3] = {{4, 4, 2}, {4, 3, 3}, {3, 2, 5}, {5, 2, 3}, {4, 5, 1}, {5, 4, 1}, {3, 3, 4}, {4, 4, 2},
                              {5, 3, 2}, {3, 5, 2}, {4, 3, 4}, {4, 4, 3}, {5, 3, 3}, {4, 3, 4}, {4, 4, 3}, {4, 5, 2}};
    for (const CharacterDef& c : content->characters) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.starsAttack, stars[c.index][0]);
        EXPECT_EQ(c.starsHP, stars[c.index][1]);
        EXPECT_EQ(c.starsDefense, stars[c.index][2]);
    }
}

TEST(ShippedContent, TheCastIsVaried) {
    auto content = test::ShippedContent();
    ASSERT_TRUE(content);
    std::set<std::string> names, weapons;
    int throwers = 0, skillEnders = 0;
    for (const CharacterDef& c : content->characters) {
        names.insert(c.name);
        weapons.insert(c.weapon);
        throwers += c.throwWeapon ? 1 : 0;
        for (int a : ReachableAttacks(c.combos))
            for (int n : FollowUps(c.combos, a)) skillEnders += n == 10 ? 1 : 0;
    }
    EXPECT_EQ(names.size(), 16u);
    EXPECT_EQ(weapons.size(), 16u);
    EXPECT_GE(throwers, 4);
    EXPECT_GE(skillEnders, 16);
}

}  // namespace
}  // namespace kestrune
