// A sound player on an object: clip, volume 0..1, mute, loop, pitch, play on first enable, and
// one-shots over the main clip. Headless it "plays" until the clip's length has passed on unscaled
// time (for ever when looping) and stops when its object is disabled or destroyed.
// Depends on behaviour.h, audio_clip.h and the World's AudioSystem (which holds the voices).
#pragma once

#include <string>

#include "platform/audio_clip.h"
#include "platform/behaviour.h"

namespace kestrune {

class AudioSource : public Behaviour {
    KESTRUNE_COMPONENT(AudioSource)
public:
    AudioClipPtr clip;
    float volume = 1;  // 0..1; read by the voices while they play
    bool mute = false;
    bool loop = false;
    bool playOnAwake = true;  // plays the clip the first time the source is enabled
    float pitch = 1;          // playback speed; 0 holds the sound where it is

    // Starts the clip from its beginning (restarting it when it already plays).
    void Play();
    // Stops the clip and every one-shot of this source.
    void Stop();
    void Pause();
    void UnPause();
    // Plays another clip once over whatever plays, at volume x volumeScale.
    void PlayOneShot(AudioClipPtr oneShot, float volumeScale = 1);
    // True while the clip or a one-shot of this source plays (not while paused).
    bool isPlaying() const;

    std::string clipName() const { return clip ? clip->name : std::string(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool playedOnAwake_ = false;
};

}  // namespace kestrune
