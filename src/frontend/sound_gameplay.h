// SoundGameplay: the fight scene's sound. When it starts it plays one fight track drawn at random
// (following "BackgroundSoundVolume" on the frame after a change, as the menu music does); the
// fighters ask it for the block, swing, hit and walk-back sounds, each a fresh object made from a
// template at the world origin at "EffectSoundVolume" (nothing at all when that is exactly 0) that
// plays on creation and removes itself. Depends on behaviour.h, audio_source.h, the template
// registry and the saved preferences.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/template_registry.h"

namespace kestrune {

class AudioSource;

class SoundGameplay : public Behaviour {
    KESTRUNE_COMPONENT(SoundGameplay)
public:
    // The current fight scene's instance, or null.
    static SoundGameplay* Instance();

    std::vector<TemplateRef> listBlockSound, listSwingSound, listHitSound;
    TemplateRef walkBackSound;
    std::vector<TemplateRef> listBackgroundSound;
    Ref<AudioSource> audioSource;  // the player of the fight track now playing
    float temp = -1;               // the music volume the per-frame check applied last

    void PlayBlockSound();
    void PlaySwingSound();
    void PlayHitSound();
    void PlayWalkBackSound();

    void Start() override;
    void Update() override;

private:
    void PlayEffect(const TemplateRef& sound);
    void PlayRandom(const std::vector<TemplateRef>& list, const char* listName, uint32_t warnBit);

    // The sound's own draws, so how often (and whether) sounds play never moves the fight's random
    // numbers: a muted fight plays out exactly as a loud one. Seeded from the frame the scene starts on.
    Random random_;
    uint32_t warned_ = 0;  // lists already reported empty
};

}  // namespace kestrune
