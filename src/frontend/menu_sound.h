// MenuSound: the front-end music. The first copy, made with the main menu, keeps playing across the
// front-end scenes (a later copy removes itself, so coming back to the menu does not restart the
// music); it follows "BackgroundSoundVolume" on the frame after a change; DestroyMenuSound fades it
// from full volume to silence in 0.2 s and removes it before a fight loads.
// Depends on behaviour.h, audio_source.h and the saved preferences.
#pragma once

#include <string>

#include "platform/audio_clip.h"
#include "platform/behaviour.h"
#include "platform/object.h"

namespace kestrune {

class AudioSource;
class World;

class MenuSound : public Behaviour {
    KESTRUNE_COMPONENT(MenuSound)
public:
    static constexpr float kFadeSeconds = 0.2f;

    // The surviving instance of the current World, or null.
    static MenuSound* Instance();

    Ref<AudioSource> audioSource;  // the music's player: the object's own, found when first enabled
    float temp = -1;               // the music volume the per-frame check applied last

    // Fades the music out and destroys its object (HandleDestroyMenuSound).
    void DestroyMenuSound();

    void Start() override;
    void Update() override;

private:
    Sequence HandleDestroyMenuSound();
};

// Adds the menu music object (a looping player of `music` and its MenuSound) to the scene being
// built. A null clip (no music file) still makes the controller, so the flow's calls find it.
GameObject& AddMenuSound(World& world, const AudioClipPtr& music);

}  // namespace kestrune
