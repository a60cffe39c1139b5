// The recipes of the sound bank. Times are in seconds, frequencies in hertz; every recipe fills a
// float signal layer by layer and leaves level and fades to synth::Finish.
#include "frontend/procedural_sounds.h"

#include <cmath>
#include <string>

#include "frontend/sound_synth.h"

namespace kestrune {

namespace {

using namespace synth;

// Builds the sound effects sample by sample. A recipe starts from a silent buffer, mixes
// oscillators and filtered noise under envelopes, and hands the result to Finish with a name and a
// level. Oscillators, noise sources and filters are declared outside the sample loops because they
// carry state from one sample to the next, so each must step once per sample, in order. Seeds are
// constants or come from the variant number, which makes the noise repeatable. MakeSoundBank runs
// the recipes and stores the clips by kind and variant.
float Time(size_t i) { return float(i) / float(kRate); }

// Variants count from 0 but names from 1: variant 0 of "Block" becomes "Block1".
std::string Named(const char* family, int variant) { return std::string(family) + std::to_string(variant + 1); }

// ---- interface and one-shots ----

AudioClipPtr ClickRight() {
    auto s = Silence(0.07f);
    Oscillator a, b;
    Noise noise(11);
    Filter hp;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = Time(i);
        float tick = hp.Step(noise.Next(), 4000, 0.7f).high * Decay(t, 0.0015f);
        // The two tones stand 3:2 apart, a musical fifth. The tick's decay time is an eighth of
        // theirs, so it marks only the onset.
        s[i] = Decay(t, 0.012f) * (a.Sine(1480) + 0.45f * b.Sine(2220)) + 0.6f * tick;
    }
    return Finish("ClickRight", std::move(s), 0.45f);
}

AudioClipPtr ClickWrong() {
    auto s = Silence(0.26f);
    Oscillator osc;
    Filter lp;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = Time(i);
        bool second = t >= 0.11f;
        // The second tone gets its own clock so that its envelope attacks afresh: at t = 0.15
        // local is 0.04.
        float local = second ? t - 0.11f : t;
        float tone = osc.Square(second ? 174 : 220, 3) * AttackDecay(local, 0.004f, 0.045f);
        s[i] = lp.Step(tone, 1800, 0.7f).low;
    }
    return Finish("ClickWrong", std::move(s), 0.45f);
}

AudioClipPtr Jump() {
    auto s = Silence(0.34f);
    Oscillator osc, vibrato;
    Noise noise(23);
    Filter lp;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = Time(i);
        // The pitch climbs by equal ratios, from 260 Hz through about 479 at 0.11 s to 884 at 0.22
        // s, where min holds it. The vibrato sways it by 2% either way.
        float hz = 260 * std::pow(3.4f, std::min(t / 0.22f, 1.0f)) * (1 + 0.02f * vibrato.Sine(18));
        float puff = lp.Step(noise.Next(), 900, 0.7f).low * Decay(t, 0.03f);
        s[i] = AttackDecay(t, 0.008f, 0.11f) * osc.Sine(hz) + 0.5f * puff;
    }
    return Finish("Jump", std::move(s), 0.55f);
}

AudioClipPtr GunHit() {
    auto s = Silence(0.55f);
    Oscillator boom;
    Noise noise(37);
    Filter hp, tail;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = Time(i);
        float n = noise.Next();
        float crack = hp.Step(n, 3000, 0.7f).high * Decay(t, 0.004f);
        // The boom's pitch falls from about 105 Hz towards 45. tanh flattens the loud peaks, which
        // thickens the sound and keeps this layer between -1 and 1.
        float body = std::tanh(2.5f * boom.Sine(45 + 60 * Decay(t, 0.03f)) * Decay(t, 0.12f));
        float rumble = tail.Step(n, 300 + 1200 * Decay(t, 0.06f), 0.8f).low * Decay(t, 0.15f);
        s[i] = crack + 0.8f * body + 0.9f * rumble;
    }
    return Finish("GunHit", std::move(s), 0.6f);
}

AudioClipPtr Coin() {
    auto s = Silence(0.45f);
    Oscillator a, b, c;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = Time(i);
        bool second = t >= 0.07f;
        // Pitch and envelope switch at the same moment, so the second note starts with its own
        // attack. The overtones below follow hz and move with it.
        float hz = second ? 1318.5f : 987.8f;  // E6 after B5
        float env = second ? AttackDecay(t - 0.07f, 0.002f, 0.12f) : AttackDecay(t, 0.002f, 0.05f);
        s[i] = env * (a.Sine(hz) + 0.3f * b.Sine(3 * hz) + 0.12f * c.Sine(5 * hz));
    }
    return Finish("Coin", std::move(s), 0.5f);
}

// A foot on a hard floor: a low thump, a muffled slap and a little grit.
void AddStep(std::vector<float>& s, float at, uint32_t seed, float weight) {
    Noise noise(seed);
    Oscillator thump;
    Filter lp, bp;
    // The start time must not be negative, as it is cast to an unsigned index. A step that would
    // run past the buffer is cut off at its end.
    size_t from = size_t(at * kRate);
    size_t length = size_t(0.2f * kRate);
    for (size_t i = 0; i < length && from + i < s.size(); ++i) {
        float t = Time(i);
        float n = noise.Next();
        float low = thump.Sine(50 + 45 * Decay(t, 0.02f)) * Decay(t, 0.03f);
        float slap = lp.Step(n, 550 + 150 * weight, 0.8f).low * Decay(t, 0.02f);
        float grit = bp.Step(n, 2800, 1.2f).band * AttackDecay(t, 0.006f, 0.025f);
        // Added to what is there, not assigned, so that steps can overlap and share a buffer.
        s[from + i] += weight * (0.6f * low + 1.6f * slap + 0.25f * grit);
    }
}

AudioClipPtr Footsteps() {
    auto s = Silence(1.0f);  // four steps a second; the last one has died out well before the loop point
    const float weights[] = {1.0f, 0.85f, 0.95f, 0.8f};
    // The steps start at 0.01, 0.26, 0.51 and 0.76 s. Each lasts 0.2 s, so the last ends by 0.96,
    // inside the one-second loop. Separate seeds and weights keep the four from sounding alike.
    for (int step = 0; step < 4; ++step) AddStep(s, 0.01f + 0.25f * float(step), 101 + uint32_t(step), weights[step]);
    return Finish("Footsteps", std::move(s), 0.3f);
}

// ---- the fight ----

AudioClipPtr WalkBack(int v) {
    // Two light steps backwards, each dragging a little on the floor.
    auto s = Silence(0.48f);
    // The gaps are 0.19, 0.215 and 0.24 s for variants 0 to 2. Even the last leaves room for a
    // full step, which ends at 0.44 of the 0.48 s.
    float gap = 0.19f + 0.025f * float(v);
    AddStep(s, 0.0f, 201 + uint32_t(v) * 7, 0.7f);
    AddStep(s, gap, 202 + uint32_t(v) * 7, 0.6f);
    Noise noise(203 + uint32_t(v));
    Filter bp;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = Time(i);
        // The second drag is the first one shifted by the gap and a little weaker, to match its
        // step.
        float scuff = Hump(t, 0.12f, 0.3f) + 0.8f * Hump(t - gap, 0.12f, 0.3f);
        s[i] += 0.35f * bp.Step(noise.Next(), 2200 + 300 * float(v), 0.9f).band * scuff;
    }
    return Finish(Named("WalkBack", v), std::move(s), 0.35f);
}

AudioClipPtr HitLight(int v) {
    auto s = Silence(0.3f);
    Noise noise(301 + uint32_t(v) * 13);
    Oscillator body;
    Filter slapFilter, clickFilter, roomFilter;
    float bodyHz = 165 + 22 * float(v);
    float slapHz = 1700 + 350 * float(v);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = Time(i);
        // One noise value feeds all three filters, so slap, click and room are colourings of a
        // single burst. Drawing again for each would change the sound of every variant.
        float n = noise.Next();
        // The thump drops towards 58 Hz from about 223 in variant 0 and 289 in variant 3; higher
        // variants also ring slightly longer.
        float thump = std::tanh(1.6f * body.Sine(58 + bodyHz * Decay(t, 0.022f)) * Decay(t, 0.055f + 0.01f * float(v)));
        float slap = slapFilter.Step(n, slapHz, 1.3f).band * AttackDecay(t, 0.0005f, 0.016f);
        float click = clickFilter.Step(n, 5000, 0.7f).high * Decay(t, 0.0012f);
        float room = roomFilter.Step(n, 900, 0.7f).low * Decay(t, 0.07f);
        s[i] = 0.9f * thump + 1.3f * slap + 0.6f * click + 0.25f * room;
    }
    return Finish(Named("HitLight", v), std::move(s), 0.5f);
}

AudioClipPtr HitHeavy(int v) {
    auto s = Silence(0.6f);
    Noise noise(401 + uint32_t(v) * 17);
    Oscillator body, sub;
    Filter crunchFilter, crackFilter;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = Time(i);
        float n = noise.Next();
        float thump = std::tanh(2.4f * body.Sine(40 + (130 + 15 * float(v)) * Decay(t, 0.035f)) * Decay(t, 0.15f));
        // The low-pass closes from about 2580 Hz in variant 0, or 2080 in variant 2, towards 380,
        // so the crunch darkens as it fades.
        float crunch = crunchFilter.Step(n, 380 + (2200 - 250 * float(v)) * Decay(t, 0.05f), 1.1f).low *
                       AttackDecay(t, 0.001f, 0.07f);
        float crack = crackFilter.Step(n, 3400 + 400 * float(v), 0.9f).band * Decay(t, 0.011f);
        float rumble = sub.Sine(36 + 3 * float(v)) * Decay(t, 0.25f);
        s[i] = 1.0f * thump + 1.1f * crunch + 0.9f * crack + 0.3f * rumble;
    }
    return Finish(Named("HitHeavy", v), std::move(s), 0.6f);
}

AudioClipPtr Block(int v) {
    // Struck metal: partials at the inharmonic ratios of a thick plate, a bright impact, a short thud.
    auto s = Silence(0.62f);
    const float ratios[] = {1.0f, 2.32f, 3.87f, 5.41f, 7.13f};
    const float levels[] = {1.0f, 0.7f, 0.5f, 0.35f, 0.22f};
    const float decays[] = {0.3f, 0.19f, 0.13f, 0.09f, 0.06f};
    // The base pitches are 560, 675, 790 and 905 Hz; every partial scales with them, so the metal
    // keeps its character across variants.
    float f0 = 560 + 115 * float(v);
    Oscillator partials[5], beat, thud;
    Noise noise(501 + uint32_t(v) * 19);
    Filter impactFilter;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = Time(i);
        float ring = 0;
        for (int p = 0; p < 5; ++p) ring += levels[p] * partials[p].Sine(f0 * ratios[p]) * Decay(t, decays[p]);
        // Slightly off the second partial, with the same decay: for variant 0 that is 1303.2
        // against 1299.2 Hz, which beats four times a second. Variant 3 beats seven times.
        ring += 0.5f * beat.Sine(f0 * 2.32f + 4 + float(v)) * Decay(t, 0.19f);  // a slow shimmer
        float impact = impactFilter.Step(noise.Next(), 2500, 0.7f).high * Decay(t, 0.006f);
        float low = thud.Sine(70 + 50 * Decay(t, 0.03f)) * Decay(t, 0.05f);
        s[i] = 0.55f * ring + 1.2f * impact + 0.5f * low;
    }
    return Finish(Named("Block", v), std::move(s), 0.5f);
}

struct SwingShape {
    const char* name;
    float length, lengthStep;   // seconds, and how much each variant adds
    float low, high, highStep;  // band-pass centre at the ends of the arc and at its middle
    float q;
    float peakAt;  // where along the arc the rush is loudest
    float whirr;   // depth of a chain's amplitude beat (0: none)
    float rumble;  // level of a heavy weapon's low body
};

// Rows must stay in the order of SwingClass, because Swing uses the enum value as the index.
const SwingShape kSwingShapes[kSwingClassCount] = {
    {"SwingBlade", 0.24f, 0.02f, 700, 3300, 350, 3.2f, 0.45f, 0, 0},
    {"SwingHeavy", 0.38f, 0.03f, 180, 900, 110, 1.6f, 0.5f, 0, 0.3f},
    {"SwingLight", 0.14f, 0.015f, 1300, 4800, 400, 2.4f, 0.35f, 0, 0},
    {"SwingChain", 0.36f, 0.03f, 500, 2300, 200, 2.0f, 0.5f, 0.75f, 0},
};

AudioClipPtr Swing(SwingClass kind, int v) {
    const SwingShape& shape = kSwingShapes[int(kind)];
    // Steps grow with the variant: blade variant 2 lasts 0.24 + 2 * 0.02 = 0.28 s and has a high
    // of 3300 + 2 * 350 = 4000 Hz.
    float length = shape.length + shape.lengthStep * float(v);
    float high = shape.high + shape.highStep * float(v);
    auto s = Silence(length + 0.04f);
    // Classes are 100 seeds apart and the three variants span only 46, so no two swings share a
    // seed.
    Noise noise(601 + uint32_t(int(kind)) * 100 + uint32_t(v) * 23);
    Filter band, air;
    Oscillator whirr, body;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = Time(i);
        float arc = Hump(t, length, shape.peakAt);
        // The same arc drives the filter's centre and the loudness, so the rush is brightest where
        // it is loudest.
        float centre = shape.low + (high - shape.low) * arc;
        float n = noise.Next();
        float rush = band.Step(n, centre, shape.q).band + 0.25f * air.Step(n, centre * 2.2f, 0.7f).high;
        float amp = arc;
        // At the chain's depth of 0.75 the factor swings between 0.25 and 1, so the rush pulses
        // without falling silent.
        if (shape.whirr > 0) amp *= 1 - shape.whirr * (0.5f + 0.5f * whirr.Sine(26 + 4 * float(v)));
        float low = shape.rumble * body.Sine(65 + 10 * float(v)) * arc;
        s[i] = amp * rush + low;
    }
    return Finish(Named(shape.name, v), std::move(s), 0.4f);
}

}  // namespace

std::vector<AudioClipPtr> SoundBank::All() const {
    // A clip added to the bank must be added here too, or callers that walk the list will miss it.
    // A bank from MakeSoundBank gives 6 single clips, 14 hit, block and walk-back variants and 12
    // swings, 32 in all.
    std::vector<AudioClipPtr> out{clickRight, clickWrong, jump, gunHit, coin, footsteps};
    for (const auto* list : {&hitLight, &hitHeavy, &block, &walkBack})
        out.insert(out.end(), list->begin(), list->end());
    for (const auto& list : swing) out.insert(out.end(), list.begin(), list.end());
    return out;
}

std::shared_ptr<const SoundBank> MakeSoundBank() {
    auto bank = std::make_shared<SoundBank>();
    bank->clickRight = ClickRight();
    bank->clickWrong = ClickWrong();
    bank->jump = Jump();
    bank->gunHit = GunHit();
    bank->coin = Coin();
    bank->footsteps = Footsteps();
    // Clips are pushed in variant order, so index 0 holds the clip whose name ends in 1.
    for (int v = 0; v < 4; ++v) bank->hitLight.push_back(HitLight(v));
    for (int v = 0; v < 3; ++v) bank->hitHeavy.push_back(HitHeavy(v));
    for (int v = 0; v < 4; ++v) bank->block.push_back(Block(v));
    for (int v = 0; v < 3; ++v) bank->walkBack.push_back(WalkBack(v));
    for (int kind = 0; kind < kSwingClassCount; ++kind)
        for (int v = 0; v < 3; ++v) bank->swing[size_t(kind)].push_back(Swing(SwingClass(kind), v));
    return bank;
}

}  // namespace kestrune
