// The World's seeded random numbers: PCG32 with our own integer and float mappings, so the same
// seed gives the same numbers on every machine and standard library.
// Depends on nothing.
#pragma once

#include <cstdint>

namespace kestrune {

// PCG32 (XSH RR, 64-bit state), seeded exactly as the published pcg32_srandom(seed, stream).
struct Pcg32 {
    uint64_t state = 0;
    uint64_t increment = 1;
    Pcg32(uint64_t seed, uint64_t stream);
    uint32_t Next();
};

class Random {
public:
    explicit Random(uint64_t seed = 1);
    void Seed(uint64_t seed);
    float Range(float min, float max);  // both bounds included
    int Range(int min, int max);        // max excluded; returns min when max <= min
    float Value();                      // [0, 1], both included

private:
    Pcg32 pcg_;
};

// The mappings from raw 32-bit draws, public so their extremes can be checked directly.
float UnitFromBits(uint32_t bits);                      // top 24 bits: 0 -> 0.0f, all ones -> 1.0f
float RangeFromUnit(float min, float max, float unit);  // 0 -> min, 1 -> max, never outside them
// Multiply-shift onto [min, min + span): bits 0 -> min, 0xffffffff -> min + span - 1.
// Random::Range redraws the few values that would make some results likelier than others.
int IntFromBits(int min, uint32_t span, uint32_t bits);

}  // namespace kestrune
