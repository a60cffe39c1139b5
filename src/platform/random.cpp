// PCG32 and the mappings onto ranges. Only integer arithmetic and one correctly rounded float
// division or product per value, so the results are the same bits on every IEEE machine.
#include "platform/random.h"

#include <algorithm>

namespace kestrune {

namespace {

constexpr uint64_t kPcgMultiplier = 6364136223846793005ULL;
// The World always draws from this one stream (the reference implementation's default).
constexpr uint64_t kStream = 0xda3e39cb94b95bdbULL >> 1;

}  // namespace

Pcg32::Pcg32(uint64_t seed, uint64_t stream) : state(0), increment((stream << 1) | 1u) {
    Next();
    state += seed;
    Next();
}

uint32_t Pcg32::Next() {
    uint64_t old = state;
    state = old * kPcgMultiplier + increment;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    uint32_t rot = static_cast<uint32_t>(old >> 59);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

float UnitFromBits(uint32_t bits) {
    // 24 bits fit a float's mantissa exactly; dividing by 2^24 - 1 (not 2^24) makes 1.0 reachable.
    return static_cast<float>(bits >> 8) / 16777215.0f;
}

float RangeFromUnit(float min, float max, float unit) {
    // This form gives min and max exactly at 0 and 1 and cannot overflow for far-apart bounds;
    // rounding in between can step one ulp past a bound, which the clamp takes back.
    float v = min * (1.0f - unit) + max * unit;
    return std::clamp(v, std::min(min, max), std::max(min, max));
}

int IntFromBits(int min, uint32_t span, uint32_t bits) {
    uint64_t offset = (static_cast<uint64_t>(bits) * span) >> 32;
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(offset));
}

Random::Random(uint64_t seed) : pcg_(seed, kStream) {}

void Random::Seed(uint64_t seed) { pcg_ = Pcg32(seed, kStream); }

float Random::Value() { return UnitFromBits(pcg_.Next()); }

float Random::Range(float min, float max) { return RangeFromUnit(min, max, Value()); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // Lemire's method: a draw whose low product word is under 2^32 mod span would favour the
    // lowest results, so it is drawn again (rarely: at most span / 2^32 of the draws).
    uint32_t threshold = (0u - span) % span;
    for (;;) {
        uint32_t bits = pcg_.Next();
        uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(bits) * span);
        if (low >= threshold) return IntFromBits(min, span, bits);
    }
}

}  // namespace kestrune
