// The audio model: the voices playing now (one per Play or PlayOneShot, ids never reused in a
// World) with their source's gain, loop, pitch and pause state. A device backend polls
// TakeChanges() once a frame to start, stop and adjust its channels; headless, voices end when
// their clip has run out on unscaled time. Depends on audio_clip.h, object.h and the World's clock.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio_clip.h"
#include "platform/object.h"

namespace kestrune {

class AudioSource;
class World;

struct AudioVoice {
    uint64_t id = 0;
    AudioClipPtr clip;
    Ref<AudioSource> source;
    float volume = 1;  // the source's volume (clamped to 0..1) x the one-shot scale
    bool mute = false;
    bool loop = false;
    bool paused = false;
    bool oneShot = false;
    float pitch = 1;
    double position = 0;  // seconds into the clip when last brought up to date

    float Gain() const { return mute ? 0.0f : volume; }
};

struct AudioChanges {
    std::vector<AudioVoice> started;  // new since the last poll, in start order
    std::vector<AudioVoice> changed;  // volume, mute, loop, pitch or pause changed since then
    std::vector<uint64_t> stopped;    // voices reported before that ended since then
};

class AudioSystem {
public:
    explicit AudioSystem(World& world);

    // ---- device side ----
    // Every voice playing or paused now, in start order.
    const std::vector<AudioVoice>& Voices();
    // What changed since the last call. A voice that started and ended between two calls is in
    // neither list: the device never heard of it.
    AudioChanges TakeChanges();

    // ---- source side (AudioSource) ----
    uint64_t Start(AudioSource& source, AudioClipPtr clip, float volumeScale, bool oneShot);
    void StopSource(const AudioSource& source, bool oneShotsToo);
    void PauseSource(const AudioSource& source, bool paused);
    bool IsPlaying(const AudioSource& source) const;

private:
    struct Entry {
        AudioVoice voice;
        float volumeScale = 1;
        double syncedAt = 0;    // unscaled time of `voice.position`
        bool reported = false;  // the device has seen it start
        bool changed = false;
    };

    void Sync();
    void Remove(size_t index);
    double Now() const;

    World& world_;
    std::vector<Entry> entries_;
    std::vector<AudioVoice> voices_;  // Voices()'s copy
    std::vector<uint64_t> stopped_;
    uint64_t nextId_ = 1;
};

}  // namespace kestrune
