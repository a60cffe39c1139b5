// Every sound effect of the game, synthesized as 16-bit PCM by our own code when a World registers
// the game: the interface clicks, the three one-shots (jump, gun hit, coin), the running footstep
// loop, and the fight's effects in several variants each: light and heavy hits (a pitched thump, a
// noise slap, a crack), blocks (inharmonic metal partials over an impact), swings per weapon class
// (noise through a band-pass that sweeps across the arc) and the walk-back shuffle. Each variant
// has its own seed and tuning, so the bank is the same on every run and every variant differs.
// Depends on sound_synth.h.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/audio_clip.h"

namespace kestrune {

// The kinds of swing: a blade's hiss, a heavy weapon's low rush, a light weapon's (or a fist's)
// quick flick, and a chain's whirr.
enum class SwingClass { Blade, Heavy, Light, Chain };
constexpr int kSwingClassCount = 4;

struct SoundBank {
    AudioClipPtr clickRight, clickWrong;
    AudioClipPtr jump, gunHit, coin;
    AudioClipPtr footsteps;  // one second of running steps, made to loop
    std::vector<AudioClipPtr> hitLight, hitHeavy, block, walkBack;
    std::array<std::vector<AudioClipPtr>, kSwingClassCount> swing;

    // Every clip of the bank, in a fixed order (checks, tests).
    std::vector<AudioClipPtr> All() const;
};

// Synthesizes the whole bank (a few milliseconds; see bench_sounds).
std::shared_ptr<const SoundBank> MakeSoundBank();

}  // namespace kestrune
