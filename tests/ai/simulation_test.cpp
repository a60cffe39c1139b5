// Whole headless matches with the shipped content: a best-of-three that ends with two round wins,
// rounds that add up to it, fighters that really fight, and the same seed giving the same lines.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/match_simulation.h"
#include "platform/world.h"
#include "support/shipped_content.h"

namespace kestrune::test {
namespace {

// Turns a match into its printed lines, one per round and the match line last, so two runs compare
// as whole lists and a mismatch names the round where they part.
std::vector<std::string> Lines(const MatchResult& m, const SimulationOptions& o) {
    std::vector<std::string> lines;
    for (const RoundResult& r : m.rounds) lines.push_back(RoundLine(r));
    lines.push_back(MatchLine(m, o));
    return lines;
}

TEST(Simulation, AMatchIsDecidedRoundByRoundAndRepeatsFromItsSeed) {
    ASSERT_TRUE(Shipped());
    SimulationOptions options;
    options.player = 2;
    options.enemy = 9;
    options.stage = 3;
    options.level = 4;
    options.pilotLevel = 4;
    options.seed = 77;

    std::vector<std::string> first;
    // Each run builds its own World, so no state of the first can leak into the second. The second
    // run is compared with the first and then left, as the round checks below need the match once.
    for (int run = 0; run < 2; ++run) {
        std::unique_ptr<World> world = ShippedGameWorld();
        MatchResult match;
        std::string error;
        ASSERT_TRUE(SimulateMatch(*world, options, 0, match, error)) << error;
        std::vector<std::string> lines = Lines(match, options);
        if (run == 1) {
            EXPECT_EQ(lines, first);
            break;
        }
        first = lines;

        // The pair of checks admits 2-0 and 2-1, and refuses a match stopped at 1-1 or one played
        // on to 2-2.
        EXPECT_EQ(std::max(match.roundsPlayer, match.roundsEnemy), 2);
        EXPECT_LT(std::min(match.roundsPlayer, match.roundsEnemy), 2);
        ASSERT_GE(match.rounds.size(), 2u);
        ASSERT_LE(match.rounds.size(), 3u);
        int player = 0, enemy = 0, hits = 0;
        for (const RoundResult& r : match.rounds) {
            // A comparison adds 1 or 0. A round whose winner is neither name adds to neither
            // count, so the totals below would fall short of the match's own.
            player += r.winner == "player";
            enemy += r.winner == "enemy";
            hits += r.player.hits + r.enemy.hits;
            EXPECT_TRUE(r.ended == "knockout" || r.ended == "time") << r.ended;
            if (r.ended == "knockout") {
                // Either fighter may be the one at zero, and both at once also passes. A round
                // ended by time makes no claim about health.
                EXPECT_TRUE(r.playerHP <= 0 || r.enemyHP <= 0);
            }
            EXPECT_GT(r.seconds, 0);
            EXPECT_LE(r.seconds, 90);
        }
        EXPECT_EQ(player, match.roundsPlayer);
        EXPECT_EQ(enemy, match.roundsEnemy);
        EXPECT_GT(hits, 0);
        EXPECT_EQ(match.winner, match.roundsPlayer == 2 ? "player" : "enemy");
    }
}

}  // namespace
}  // namespace kestrune::test
