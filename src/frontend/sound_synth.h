// The building blocks of the game's synthesized sounds: a seeded noise source, a state-variable
// filter whose cutoff may move every sample, oscillators with a phase of their own, envelopes, and
// the finishing step that turns a float signal into a clip (short fades at both ends so nothing
// clicks, scaled to a chosen peak so nothing clips). Depends on audio_clip.h.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio_clip.h"

namespace kestrune::synth {

constexpr int kRate = 44100;

// White noise in -1..1 from a 32-bit xorshift: the same samples for the same seed everywhere.
struct Noise {
    explicit Noise(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
    uint32_t state;
};

// Topology-preserving state-variable filter (12 dB per octave), stable for any cutoff below half
// the sample rate; `q` 0.5 is gentle, higher rings at the cutoff.
struct Filter {
    struct Out {
        float low, band, high;
    };
    Out Step(float input, float cutoffHz, float q);
    float ic1 = 0, ic2 = 0;

private:
    float cutoff_ = -1, q_ = -1;  // the coefficients below belong to these
    float g_ = 0, k_ = 0, a1_ = 0;
};

// A sine (or a rounded square) whose frequency may change every sample. The sine is a polynomial
// within 0.1 % of the true one: cheap, and the same bits on every machine.
struct Oscillator {
    float Sine(float hz);
    float Square(float hz, float hardness);  // tanh-shaped: 1 is nearly a sine, 8 nearly square
    float phase = 0;                         // in cycles, 0..1
};

// sin(2 pi x) for any x, by the polynomial above.
inline float SineOfCycles(float x) {
    x -= std::floor(x);
    // Onto -pi..pi, then a parabola corrected by a second pass (Bhaskara-style).
    constexpr float kPiF = 3.14159265f;
    float a = 2 * kPiF * (x < 0.5f ? x : x - 1.0f);
    constexpr float b = 4.0f / kPiF, c = -4.0f / (kPiF * kPiF);
    float y = b * a + c * a * std::fabs(a);
    return 0.225f * (y * std::fabs(y) - y) + y;
}

inline float Oscillator::Sine(float hz) {
    float v = SineOfCycles(phase);
    phase += hz / float(kRate);
    if (phase >= 1) phase -= std::floor(phase);
    return v;
}

// 1 at t = 0 falling by e every `tau` seconds.
inline float Decay(float t, float tau) { return t < 0 ? 0.0f : std::exp(-t / tau); }
// A linear rise over `attack` seconds, then Decay.
float AttackDecay(float t, float attack, float tau);
// A smooth hump over 0..length, peaking at `peakAt` (0..1 of the length); 0 outside.
float Hump(float t, float length, float peakAt);

std::vector<float> Silence(float seconds);

// Fades the first 0.3 ms in and the last 5 ms out, scales the signal so its largest sample is
// `peak` (below 1: full scale is never reached) and makes the clip. Null only for an empty signal.
AudioClipPtr Finish(std::string name, std::vector<float> signal, float peak);

}  // namespace kestrune::synth
