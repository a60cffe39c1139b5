// The stats record's one-time damage scaling by attack level on first enable.
#include <gtest/gtest.h>

#include "fighters/status_character.h"
#include "platform/world.h"

namespace kestrune::test {
namespace {

// Each level gets a fresh world and the totals are read after two steps, because scaling applied
// on each frame would show only then. Level 3 multiplies by 1.25, so 20 becomes 25, and a second
// pass would give 31.25.
TEST(StatusCharacter, AttackLevelScalesDamageOnceAndLeavesForces) {
    struct Case {
        LevelAttack level;
        float attack1;
        float knockdown;
    };
    for (const Case& c : {Case{LevelAttack::Level1, 20, 120}, Case{LevelAttack::Level3, 25, 150},
                          Case{LevelAttack::Level5, 32.5f, 195}}) {
        SCOPED_TRACE(int(c.level));
        World w;
        StatusCharacter& s = w.CreateObject("Fighter").AddComponent<StatusCharacter>();
        // Set after the component is added but before the first step, which is where the scaling
        // has to pick it up.
        s.levelAttack = c.level;
        w.Step(1.0f / 60.0f);
        w.Step(1.0f / 60.0f);
        EXPECT_EQ(s.damagedAttack1, c.attack1);
        EXPECT_EQ(s.damagedSkillKnockdown, c.knockdown);
        EXPECT_EQ(s.forceHitAttack1, 700);
        EXPECT_EQ(s.currentHP, 1500);
    }
}

}  // namespace
}  // namespace kestrune::test
