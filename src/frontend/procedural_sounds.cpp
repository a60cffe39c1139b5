// Sound synthesis: short enveloped tones, sweeps and filtered noise.
#include "frontend/procedural_sounds.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace kestrune {

namespace {

constexpr int kRate = 44100;

// `sample(t)` gives the signal in -1..1 at t seconds; the result is clipped and scaled to 16 bits.
AudioClipPtr Synthesise(const char* name, float seconds, const std::function<float(float)>& sample) {
    int frames = int(seconds * kRate);
    std::vector<int16_t> pcm(size_t(frames > 0 ? frames : 0));
    for (int i = 0; i < frames; ++i) {
        float v = Mathf::Clamp(sample(float(i) / kRate), -1.0f, 1.0f);
        pcm[size_t(i)] = int16_t(std::lround(v * 32767.0f));
    }
    std::string error;
    return AudioClip::Create(name, kRate, 1, std::move(pcm), error);
}

float Sine(float hz, float t) { return std::sin(2 * kPi * hz * t); }

// Attack then exponential decay.
float Envelope(float t, float attack, float decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// A small deterministic noise source (xorshift), white in -1..1.
struct Noise {
    uint32_t state = 0x9e3779b9u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
};

}  // namespace

AudioClipPtr MakeClickRightSound() {
    return Synthesise("ClickRight", 0.08f, [](float t) {
        return 0.6f * Envelope(t, 0.002f, 0.02f) * (Sine(1760, t) + 0.4f * Sine(2640, t));
    });
}

AudioClipPtr MakeClickWrongSound() {
    return Synthesise("ClickWrong", 0.22f, [](float t) {
        // Two low square-ish tones a semitone apart: a dull buzz.
        float a = Sine(180, t) > 0 ? 1.0f : -1.0f;
        float b = Sine(190, t) > 0 ? 1.0f : -1.0f;
        return 0.25f * Envelope(t, 0.005f, 0.08f) * (a + b);
    });
}

AudioClipPtr MakeJumpSound() {
    return Synthesise("Jump", 0.3f, [](float t) {
        // Rising sweep 300 -> 900 Hz: the phase is the integral of the frequency.
        float phase = 2 * kPi * (300 * t + 1000 * t * t);
        return 0.5f * Envelope(t, 0.01f, 0.12f) * std::sin(phase);
    });
}

AudioClipPtr MakeGunHitSound() {
    Noise noise;
    float low = 0;
    return Synthesise("GunHit", 0.35f, [noise, low](float t) mutable {
        low += 0.25f * (noise.Next() - low);  // one-pole low-pass: a thump rather than a hiss
        return 0.9f * Envelope(t, 0.001f, 0.06f) * (low + 0.5f * Sine(70, t));
    });
}

AudioClipPtr MakeCoinSound() {
    return Synthesise("Coin", 0.4f, [](float t) {
        float hz = t < 0.08f ? 988 : 1319;  // B5 then E6
        return 0.45f * Envelope(t < 0.08f ? t : t - 0.08f, 0.002f, 0.1f) * Sine(hz, t);
    });
}

AudioClipPtr MakeFootstepsSound() {
    Noise noise;
    float low = 0;
    return Synthesise("Footsteps", 1.0f, [noise, low](float t) mutable {
        // Four steps a second, each a short low noise burst.
        float sinceStep = std::fmod(t, 0.25f);
        low += 0.12f * (noise.Next() - low);
        return 1.4f * Envelope(sinceStep, 0.003f, 0.03f) * low;
    });
}

}  // namespace kestrune
