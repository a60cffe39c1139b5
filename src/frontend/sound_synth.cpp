// Synthesis primitives.
#include "frontend/sound_synth.h"

#include <algorithm>
#include <cmath>

namespace kestrune::synth {

// Produces and shapes float samples, then packs a finished buffer into a 16-bit mono clip. The
// filter carries its state from call to call, so one instance must be fed one signal in sample
// order, while the envelopes are pure functions of time in seconds. Silence gives the zeroed
// buffer to mix into and Finish consumes it as the last step.
Filter::Out Filter::Step(float input, float cutoffHz, float q) {
    if (cutoffHz != cutoff_ || q != q_) {  // most layers keep one cutoff: tan() once
        cutoff_ = cutoffHz;
        q_ = q;
        // At 44100 Hz the ceiling is 19845 Hz, which keeps the tan() argument at 0.45 pi, short of
        // pi / 2 where it would blow up.
        float fc = std::clamp(cutoffHz, 10.0f, 0.45f * kRate);
        g_ = float(std::tan(3.141592653589793 * fc / kRate));
        k_ = 1.0f / std::max(q, 0.1f);
        a1_ = 1.0f / (1.0f + g_ * (g_ + k_));
    }
    const float g = g_, k = k_, a1 = a1_;
    float v3 = input - ic2;
    float v1 = a1 * ic1 + g * a1 * v3;
    float v2 = ic2 + g * v1;
    // The state moves on last, because v1 and v2 above need the values left by the previous
    // sample.
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    return {v2, v1, input - k * v1 - v2};
}

// Dividing by tanh(hardness) brings the peak back to 1 for a soft setting too; hardness must not
// be 0.
float Oscillator::Square(float hz, float hardness) { return std::tanh(hardness * Sine(hz)) / std::tanh(hardness); }

// An attack of 0 skips the ramp and starts at 1. With attack 0.01, t = 0.005 gives 0.5.
float AttackDecay(float t, float attack, float tau) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

float Hump(float t, float length, float peakAt) {
    if (t <= 0 || t >= length) return 0;
    // With length 1 and peakAt 0.25, t = 0.125 warps to 0.25 and gives 0.5, and t = 0.25 warps to
    // 0.5 and gives the full 1.
    float x = t / length;
    // Warp time so the peak of sin^2 lands at peakAt.
    float warped = x < peakAt ? 0.5f * x / peakAt : 0.5f + 0.5f * (x - peakAt) / (1 - peakAt);
    float s = std::sin(3.14159265f * warped);
    return s * s;
}

std::vector<float> Silence(float seconds) { return std::vector<float>(size_t(std::max(0.0f, seconds) * kRate), 0.0f); }

AudioClipPtr Finish(std::string name, std::vector<float> signal, float peak) {
    if (signal.empty()) return nullptr;
    const size_t n = signal.size();
    // That is 13 samples in and 220 out, or the whole signal when it is shorter. The fades come
    // before the peak search, so the scale fits what is left after them.
    const size_t fadeIn = std::min(n, size_t(0.0003 * kRate));
    const size_t fadeOut = std::min(n, size_t(0.005 * kRate));
    for (size_t i = 0; i < fadeIn; ++i) signal[i] *= float(i) / float(fadeIn);
    for (size_t i = 0; i < fadeOut; ++i) signal[n - 1 - i] *= float(i) / float(fadeOut);
    float largest = 0;
    for (float v : signal) largest = std::max(largest, std::fabs(v));
    // An all-zero signal gets scale 0 instead of a division by zero, and still becomes a clip.
    float scale = largest > 0 ? std::min(peak, 0.98f) / largest : 0.0f;
    std::vector<int16_t> pcm(n);
    for (size_t i = 0; i < n; ++i) pcm[i] = int16_t(std::lround(std::clamp(signal[i] * scale, -1.0f, 1.0f) * 32767.0f));
    std::string error;
    return AudioClip::Create(std::move(name), kRate, 1, std::move(pcm), error);
}

}  // namespace kestrune::synth
