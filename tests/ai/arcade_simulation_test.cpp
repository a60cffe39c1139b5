// A whole Arcade series played headless through the real scenes: every fight is a ladder step in
// order at the ladder's computer level, the series ends in "Victory" after twelve wins or in the
// menu after a loss, and the same seed prints the same bytes.
#include <gtest/gtest.h>

#include "ai/arcade_simulation.h"
#include "match/computer_level.h"
#include "platform/world.h"
#include "support/shipped_content.h"

namespace kestrune::test {
namespace {

std::string Lines(const ArcadeResult& r, const ArcadeOptions& o) {
    std::string out;
    for (const ArcadeFight& f : r.fights) out += ArcadeFightLine(f) + "\n";
    return out + ArcadeSeriesLine(r, o) + "\n";
}

TEST(ArcadeSimulation, PlaysTheLadderInOrderAndTheSameSeedGivesTheSameLines) {
    ArcadeOptions o;
    o.player = 3;
    o.pilotLevel = 5;
    o.seed = 3;
    std::string first;
    for (int run = 0; run < 2; ++run) {
        std::unique_ptr<World> world = ShippedGameWorld();
        ArcadeResult r;
        std::string error;
        ASSERT_TRUE(SimulateArcade(*world, o, r, error)) << error;
        ASSERT_FALSE(r.fights.empty());
        for (size_t i = 0; i < r.fights.size(); ++i) {
            const ArcadeFight& f = r.fights[i];
            EXPECT_EQ(f.step, int(i) + 1);
            EXPECT_EQ(f.level, int(*ArcadeLevel(f.step)) + 1);
            EXPECT_EQ(f.result, i + 1 < r.fights.size() || r.outcome == "victory" ? "won" : "lost");
            EXPECT_EQ(f.result == "won" ? f.roundsPlayer : f.roundsEnemy, 2);
        }
        if (r.outcome == "victory") {
            EXPECT_EQ(r.fights.size(), 12u);
            EXPECT_EQ(r.endScene, "Victory");
            EXPECT_EQ(r.victories, 1);
        } else {
            EXPECT_EQ(r.endScene, "Menu");
            EXPECT_EQ(r.victories, 0);
        }
        const std::string lines = Lines(r, o);
        if (run == 0) first = lines;
        else EXPECT_EQ(lines, first);
    }
}

}  // namespace
}  // namespace kestrune::test
