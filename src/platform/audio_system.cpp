// The voice list: started by sources, brought up to date from them (volume, mute, loop, pitch)
// whenever it is read, and ended when their clip has run out on unscaled time or their source
// has gone, been disabled or stopped them.
#include "platform/audio_system.h"

#include <algorithm>
#include <cmath>

#include "platform/audio_source.h"
#include "platform/math.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Clip seconds per real second: pitch is a speed, and a paused voice does not advance. Music keeps
// its own tempo (the synthesizer plays the file as written).
double Rate(const AudioVoice& v) {
    // Tested before the music case so that paused music stands still too.
    if (v.paused) return 0.0;
    if (v.clip && v.clip->isMusic()) return 1.0;
    // A negative pitch still moves forward: -2 uses up two clip seconds per real second.
    return std::fabs(double(v.pitch));
}

// A looping voice or one without a clip never runs out; a clip of zero length is finished at
// position 0.
bool Finished(const AudioVoice& v, double position) { return !v.loop && v.clip && position >= v.clip->length(); }

}  // namespace

AudioSystem::AudioSystem(World& world) : world_(world) {}

double AudioSystem::Now() const { return world_.time.unscaledTime; }

uint64_t AudioSystem::Start(AudioSource& source, AudioClipPtr clip, float volumeScale, bool oneShot) {
    Entry e;
    e.voice.id = nextId_++;
    e.voice.clip = std::move(clip);
    e.voice.source = Ref<AudioSource>(&source);
    e.voice.oneShot = oneShot;
    e.voice.loop = !oneShot && source.loop;
    e.voice.mute = source.mute;
    e.voice.pitch = source.pitch;
    // The scale is kept apart from the voice's volume because Sync multiplies it in again whenever
    // the source's volume changes. It has no upper limit: source volume 0.5 with scale 3 gives
    // 1.5. A non-finite scale counts as 1.
    e.volumeScale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f;
    e.voice.volume = Mathf::Clamp01(source.volume) * e.volumeScale;
    e.syncedAt = Now();
    entries_.push_back(std::move(e));
    return entries_.back().voice.id;
}

void AudioSystem::StopSource(const AudioSource& source, bool oneShotsToo) {
    // Runs from the back because Remove shifts later entries down, and those have been visited
    // already.
    for (size_t i = entries_.size(); i-- > 0;) {
        const AudioVoice& v = entries_[i].voice;
        if (v.source.Get() == &source && (oneShotsToo || !v.oneShot)) Remove(i);
    }
}

void AudioSystem::PauseSource(const AudioSource& source, bool paused) {
    double now = Now();
    for (Entry& e : entries_) {
        if (e.voice.source.Get() != &source || e.voice.paused == paused) continue;
        // Time so far is settled at the old rate before the flag flips: 3 seconds at pitch 2 add
        // 6. Flipping first would lose them on pausing, or count the paused time on resuming.
        e.voice.position += (now - e.syncedAt) * Rate(e.voice);
        e.syncedAt = now;
        e.voice.paused = paused;
        e.changed = true;
    }
}

bool AudioSystem::IsPlaying(const AudioSource& source) const {
    double now = Now();
    for (const Entry& e : entries_) {
        const AudioVoice& v = e.voice;
        if (v.source.Get() != &source || v.paused) continue;
        // Works out the position without storing it, so a voice that ran out since the last Sync
        // already counts as finished.
        if (!Finished(v, v.position + (now - e.syncedAt) * Rate(v))) return true;
    }
    return false;
}

void AudioSystem::Remove(size_t index) {
    // Only ids the device has been told about go on the stopped list.
    if (entries_[index].reported) stopped_.push_back(entries_[index].voice.id);
    entries_.erase(entries_.begin() + std::ptrdiff_t(index));
}

void AudioSystem::Sync() {
    double now = Now();
    // The index advances only for entries that stay; after Remove the next entry sits at the same
    // index.
    for (size_t i = 0; i < entries_.size();) {
        Entry& e = entries_[i];
        AudioVoice& v = e.voice;
        AudioSource* s = v.source.Get();
        if (!s || !s->isActiveAndEnabled()) {
            Remove(i);
            continue;
        }
        // Elapsed time is charged at the old pitch before the new settings are copied in below.
        v.position += (now - e.syncedAt) * Rate(v);
        e.syncedAt = now;
        float volume = Mathf::Clamp01(s->volume) * e.volumeScale;
        bool loop = !v.oneShot && s->loop;
        if (volume != v.volume || s->mute != v.mute || loop != v.loop || s->pitch != v.pitch) {
            v.volume = volume;
            v.mute = s->mute;
            v.loop = loop;
            v.pitch = s->pitch;
            e.changed = true;
        }
        if (Finished(v, v.position)) {
            Remove(i);
            continue;
        }
        double length = v.clip ? v.clip->length() : 0.0;
        // Wraps a loop: 7.5 seconds into a 3 second clip becomes 1.5. The length test avoids fmod
        // by zero, which gives NaN.
        if (v.loop && length > 0) v.position = std::fmod(v.position, length);
        ++i;
    }
}

const std::vector<AudioVoice>& AudioSystem::Voices() {
    Sync();
    voices_.clear();
    for (const Entry& e : entries_) voices_.push_back(e.voice);
    return voices_;
}

AudioChanges AudioSystem::TakeChanges() {
    Sync();
    AudioChanges out;
    out.stopped.swap(stopped_);
    for (Entry& e : entries_) {
        // A new voice goes into `started` alone, since that copy already carries its latest
        // settings.
        if (!e.reported) out.started.push_back(e.voice);
        else if (e.changed) out.changed.push_back(e.voice);
        e.reported = true;
        e.changed = false;
    }
    return out;
}

}  // namespace kestrune
