// The fight scene's sound objects: templates for the effect sounds (a player that plays on
// creation at the volume SoundGameplay gives it, and AutoDestroy) and the fight tracks (a looping
// player), named in the lists of the SoundGameplay that AddSoundGameplay puts into a scene.
// Depends on procedural_sounds.h, sound_gameplay.h and auto_destroy.h.
#pragma once

#include <string>
#include <vector>

#include "platform/audio_clip.h"

namespace kestrune {

class GameObject;
class SoundGameplay;
class World;
struct SoundBank;

// The template names the fight's sound controller is wired with.
struct FightSoundNames {
    std::vector<std::string> block, swing, hit, music;
    std::string walkBack;
};

// Registers the effect templates from the bank (hits light and heavy, blocks, the swings of every
// weapon class, the walk-back shuffle, whose template takes its variants in turn) and one template
// per fight track. Call once per World.
FightSoundNames RegisterFightSounds(World& world, const SoundBank& bank, const std::vector<AudioClipPtr>& fightMusic);

// Adds the object holding the scene's SoundGameplay, wired with those templates.
SoundGameplay& AddSoundGameplay(World& world, const FightSoundNames& names);

}  // namespace kestrune
