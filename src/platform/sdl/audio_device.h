// Plays the audio model through SDL2_mixer: each clip becomes a mixer chunk (converted once to
// the device's format), each voice a mixer channel started, stopped, paused and turned up or down
// as the model's changes say. Without an audio device it logs one line and stays silent.
// Depends on audio_system.h and SDL2_mixer.
#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/audio_clip.h"

namespace kestrune {

class AudioSystem;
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

    static constexpr int kChannels = 32;

private:
    struct Chunk {
        std::weak_ptr<const AudioClip> clip;
        std::vector<uint8_t> pcm;  // in the device's format; the chunk points into it
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* ChunkFor(const AudioClipPtr& clip);
    void HaltAll();
    void CollectChunks();

    LogRelay& log_;
    bool open_ = false;
    int rate_ = 0, channels_ = 0;
    Uint16 format_ = 0;
    const AudioSystem* source_ = nullptr;
    std::map<uint64_t, int> voiceChannel_;  // voice id -> mixer channel
    std::map<const AudioClip*, Chunk> chunks_;
    bool busyLogged_ = false;
};

}  // namespace kestrune
