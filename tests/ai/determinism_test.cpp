// The pinned fight: the hash of what `kestrune simulate --seed 7` prints (match 1 of a series with
// the default characters, stage and levels), so any change to how a fight plays shows up here.
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ai/match_simulation.h"
#include "platform/world.h"
#include "support/shipped_content.h"

namespace kestrune::test {
namespace {

// A change of fight behaviour (the fighters, the AI, the match, the animator, the physics or the
// shipped content) changes this value. Update it in the same commit and say in the message what
// changed in the fight and why; an unexplained change is a fault to find, not a number to copy.
// Print the new value with: build/<dir>/tests/tests_ai --gtest_filter='PinnedSimulation*'
constexpr uint64_t kPinnedSimulationHash = 0x163f74e899d894fcull;

// FNV-1a, 64 bits: stable across machines and builds, unlike std::hash.
uint64_t Fnv1a64(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (char c : bytes) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

TEST(PinnedSimulation, SeedSevenPlaysTheSameMatchAsPinned) {
    ASSERT_TRUE(Shipped());
    SimulationOptions options;  // the command's defaults
    options.seed = 7;
    std::unique_ptr<World> world = ShippedGameWorld();
    MatchResult match;
    std::string error;
    ASSERT_TRUE(SimulateMatch(*world, options, 0, match, error)) << error;
    std::string output;
    for (const RoundResult& round : match.rounds) output += RoundLine(round) + "\n";
    output += MatchLine(match, options) + "\n";
    char shown[19];
    std::snprintf(shown, sizeof shown, "0x%016llx", static_cast<unsigned long long>(Fnv1a64(output)));
    EXPECT_EQ(Fnv1a64(output), kPinnedSimulationHash)
        << "the fight plays differently: its hash is now " << shown << " and it printed\n"
        << output;
}

}  // namespace
}  // namespace kestrune::test
