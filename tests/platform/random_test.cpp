// Random: the generator against the published PCG32 vectors, the float and integer mappings at
// their extreme raw values, bounds over many draws, and same seed -> same sequence.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/random.h"

namespace kestrune {
namespace {

// Checks the random module from its raw bits up to the Random class. The generator is compared
// with known outputs first, then the pure mappings from raw bits to floats and integers are fed
// chosen extremes that real draws would hardly hit. Random itself is then drawn from with fixed
// seeds, so a failure repeats on the next run. The last test compares whole mixed sequences, which
// depend on the seed and on how far the generator has advanced.
TEST(RandomTest, GeneratorMatchesThePublishedPcg32Vectors) {
    // pcg32_srandom_r(&rng, 42, 54), first six outputs, from the PCG reference demo.
    Pcg32 pcg(42, 54);
    const uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (uint32_t e : expected) EXPECT_EQ(pcg.Next(), e);
}

// The result depends on the top 24 bits alone, so 0xffffff00 already gives exactly 1 and
// 0xfffffeff, one step lower, must stay below it.
TEST(RandomTest, FloatMappingReachesBothBoundsAndNeverLeavesThem) {
    EXPECT_EQ(UnitFromBits(0u), 0.0f);
    EXPECT_EQ(UnitFromBits(0xffu), 0.0f);  // the low 8 bits are dropped
    EXPECT_EQ(UnitFromBits(0xffffffffu), 1.0f);
    EXPECT_EQ(UnitFromBits(0xffffff00u), 1.0f);
    EXPECT_LT(UnitFromBits(0xfffffeffu), 1.0f);
    EXPECT_GT(UnitFromBits(0x100u), 0.0f);

    struct Case {
        float min, max;
    } cases[] = {
        {0.0f, 1.0f},        {0.1f, 0.3f}, {-2.5f, 7.25f}, {-1e30f, 1e30f},
        {-FLT_MAX, FLT_MAX}, {3.0f, 3.0f}, {5.0f, -5.0f},  // reversed bounds stay between them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max);
        // Unit 0 gives min and unit 1 gives max even when reversed: 5 .. -5 starts at 5 and ends
        // at -5.
        EXPECT_EQ(RangeFromUnit(c.min, c.max, UnitFromBits(0u)), c.min);
        EXPECT_EQ(RangeFromUnit(c.min, c.max, UnitFromBits(0xffffffffu)), c.max);
        // Sorted here because a reversed case has min above max.
        float lo = std::min(c.min, c.max);
        float hi = std::max(c.min, c.max);
        // The counter is 64 bits wide because a 32-bit one could never pass 0xffffffff and the
        // loop would not end. The stride gives 258 values per case.
        for (uint64_t bits = 0; bits <= 0xffffffffu; bits += 0x00fedcbau) {
            float v = RangeFromUnit(c.min, c.max, UnitFromBits(static_cast<uint32_t>(bits)));
            EXPECT_GE(v, lo);
            EXPECT_LE(v, hi);
        }
        for (uint32_t top : {1u, 2u, 0xfffffeu, 0xfffffdu}) {  // next to the ends, where rounding bites
            float v = RangeFromUnit(c.min, c.max, UnitFromBits(top << 8));
            EXPECT_GE(v, lo);
            EXPECT_LE(v, hi);
        }
    }
}

TEST(RandomTest, IntegerMappingCoversExactlyMinToMaxExcluded) {
    // A span counts the values, so {-5, 10} covers -5 to 4.
    struct Case {
        int min;
        uint32_t span;
    } cases[] = {{0, 1}, {0, 3}, {-5, 10}, {INT_MIN, 0xffffffffu}, {INT_MAX - 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " + " << c.span);
        EXPECT_EQ(IntFromBits(c.min, c.span, 0u), c.min);
        // Summed in 64 bits: INT_MIN + 0xffffffff - 1 is 2147483646, one below INT_MAX.
        EXPECT_EQ(IntFromBits(c.min, c.span, 0xffffffffu), static_cast<int>(int64_t{c.min} + c.span - 1));
    }

    Random random(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = random.Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    // An empty or reversed range gives min back.
    EXPECT_EQ(random.Range(4, 4), 4);
    EXPECT_EQ(random.Range(4, -9), 4);
    for (int i = 0; i < 100; ++i) EXPECT_LT(random.Range(INT_MIN, INT_MAX), INT_MAX);
    for (int i = 0; i < 100; ++i) {
        float v = random.Value();
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

// Advances the caller's generator by 150 draws, mixing the three kinds so that a change in any of
// them shows in the comparison. The integers 0 to 15 convert to float exactly.
std::vector<float> Draws(Random& random) {
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(random.Value());
        out.push_back(random.Range(-3.0f, 3.0f));
        out.push_back(static_cast<float>(random.Range(0, 16)));
    }
    return out;
}

TEST(RandomTest, SameSeedGivesTheSameSequence) {
    Random a(1234);
    Random b(1234);
    std::vector<float> first = Draws(a);
    EXPECT_EQ(first, Draws(b));
    // a is already 150 draws in, so this shows that Seed restarts the sequence.
    a.Seed(1234);
    EXPECT_EQ(Draws(a), first);
    Random other(1235);
    EXPECT_NE(Draws(other), first);
    // A default-constructed Random behaves as if seeded with 1.
    Random defaulted;
    Random one(1);
    EXPECT_EQ(Draws(defaulted), Draws(one));
}

}  // namespace
}  // namespace kestrune
