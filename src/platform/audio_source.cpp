// AudioSource: play, stop, pause and one-shots through the World's AudioSystem; reflection.
// Depends on audio_system.h, the World's log and reflect.h.
#include "platform/audio_source.h"

#include "platform/audio_system.h"
#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace kestrune {

// Requests to play, stop or pause are checked here and handed to the World's AudioSystem, which
// holds the voices; the source keeps only its settings and whether its automatic play has
// happened. On a detached source they do nothing. Starting a sound without a clip or while
// disabled logs a warning and adds no voice.
void AudioSource::Play() {
    if (!IsAttached()) return;
    if (!clip) {
        world().log.Warning("AudioSource on \"" + gameObject().name + "\": Play with no clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        world().log.Warning("AudioSource on \"" + gameObject().name + "\": cannot play while disabled");
        return;
    }
    // Stopping comes first, since the reverse order would end the voice just started. The false
    // spares one-shots that are still sounding.
    world().audio().StopSource(*this, false);
    world().audio().Start(*this, clip, 1, false);
}

void AudioSource::Stop() {
    if (IsAttached()) world().audio().StopSource(*this, true);
}

// Pausing reaches the one-shots too, but only voices that exist now: one started later runs
// unpaused.
void AudioSource::Pause() {
    if (IsAttached()) world().audio().PauseSource(*this, true);
}

void AudioSource::UnPause() {
    if (IsAttached()) world().audio().PauseSource(*this, false);
}

void AudioSource::PlayOneShot(AudioClipPtr oneShot, float volumeScale) {
    if (!IsAttached()) return;
    if (!oneShot) {
        world().log.Warning("AudioSource on \"" + gameObject().name + "\": PlayOneShot with no clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        world().log.Warning("AudioSource on \"" + gameObject().name + "\": cannot play while disabled");
        return;
    }
    // Nothing is stopped first, so one-shots pile up over each other; the true also keeps this
    // voice from looping when `loop` is set.
    world().audio().Start(*this, std::move(oneShot), volumeScale, true);
}

bool AudioSource::isPlaying() const { return IsAttached() && world().audio().IsPlaying(*this); }

void AudioSource::OnEnable() {
    // The flag is set only when a clip is present, so a source first enabled without one still
    // plays on a later enable.
    if (playOnAwake && !playedOnAwake_ && clip) {
        playedOnAwake_ = true;
        Play();
    }
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

const TypeInfo& AudioSource::StaticType() {
    static const TypeInfo t = DefineType<AudioSource, Behaviour>(
        "AudioSource",
        {Property("clip", &AudioSource::clipName, static_cast<void (AudioSource::*)(std::string)>(nullptr)),
         Field("volume", &AudioSource::volume), Field("mute", &AudioSource::mute), Field("loop", &AudioSource::loop),
         Field("playOnAwake", &AudioSource::playOnAwake), Field("pitch", &AudioSource::pitch),
         Property("isPlaying", &AudioSource::isPlaying, static_cast<void (AudioSource::*)(bool)>(nullptr))},
        {Operation("Play", &AudioSource::Play), Operation("Stop", &AudioSource::Stop),
         Operation("Pause", &AudioSource::Pause), Operation("UnPause", &AudioSource::UnPause)});
    return t;
}

}  // namespace kestrune
