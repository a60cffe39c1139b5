// Plays the audio model through SDL2_mixer: each PCM clip becomes a mixer chunk (converted once to
// the device's format, and resampled once per pitch other than 1), each voice a mixer channel
// started, stopped, paused and turned up or down as the model's changes say. Music clips (MIDI)
// stream through SDL2_mixer's music player and its FluidSynth decoder, one at a time: the newest
// music voice plays, following its voice's volume (at a share of it: see kMusicLevel). Without an audio device, a MIDI decoder or a sound
// font it logs one line and that part stays silent.
// Depends on audio_system.h, pitch_resample.h, sound_font.h and SDL2_mixer.
#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio_clip.h"

namespace kestrune {

class AudioSystem;
struct AudioVoice;
class LogRelay;

class AudioDevice {
public:
    explicit AudioDevice(LogRelay& log);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool open() const { return open_; }
    // Brings the channels in line with the model. A different AudioSystem than last time (another
    // World) silences what the previous one started.
    void Sync(AudioSystem& audio);

    // The voice the music stream plays now (0: none), for tests and the log.
    uint64_t musicVoice() const { return musicVoice_; }

    static constexpr int kChannels = 32;

private:
    struct Chunk {
        std::weak_ptr<const AudioClip> clip;
        std::vector<uint8_t> pcm;  // in the device's format; the chunk points into it
        Mix_Chunk* chunk = nullptr;
    };
    struct Channel {
        int channel = -1;
        float pitch = 1;            // the device speed the channel plays at
        Mix_Chunk* tail = nullptr;  // after a pitch change mid-play: the rest of the chunk, ours
    };
    struct Music {
        std::weak_ptr<const AudioClip> clip;
        Mix_Music* music = nullptr;
    };
    using ChunkKey = std::pair<const AudioClip*, int>;  // clip, pitch in thousandths

    Chunk* ChunkFor(const AudioClipPtr& clip, float pitch);
    void StartVoice(const AudioVoice& v);
    void ChangeVoice(const AudioVoice& v);
    void StopVoice(uint64_t id);
    void FreeChannel(Channel& c);
    void StartMusic(const AudioVoice& v);
    bool MusicReady();
    void HaltAll();
    void CollectChunks();

    LogRelay& log_;
    bool open_ = false;
    int rate_ = 0, channels_ = 0;
    Uint16 format_ = 0;
    const AudioSystem* source_ = nullptr;
    std::map<uint64_t, Channel> voiceChannel_;  // voice id -> mixer channel
    std::map<ChunkKey, Chunk> chunks_;
    std::map<const AudioClip*, Music> musics_;
    uint64_t musicVoice_ = 0;
    bool musicChecked_ = false, musicReady_ = false, musicFailLogged_ = false;
    bool busyLogged_ = false;
};

}  // namespace kestrune
