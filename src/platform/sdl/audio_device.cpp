// SDL2_mixer playback of the audio model.
#include "platform/sdl/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio_system.h"
#include "platform/sdl/log_relay.h"

namespace kestrune {

namespace {
int MixerVolume(float gain) { return int(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

AudioDevice::AudioDevice(LogRelay& log) : log_(log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_.Warning(std::string("Audio: no audio device (") + SDL_GetError() + "); the game plays silently");
        return;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        log_.Warning(std::string("Audio: cannot open the audio device (") + Mix_GetError() +
                     "); the game plays silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    int channels = 0;
    if (Mix_QuerySpec(&rate_, &format_, &channels) == 0) {
        log_.Warning(std::string("Audio: the device gave no format (") + Mix_GetError() + "); the game plays silently");
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    channels_ = channels;
    Mix_AllocateChannels(kChannels);
    open_ = true;
    log_.Info("Audio: " + std::to_string(rate_) + " Hz, " + std::to_string(channels_) + " channels, " +
              std::string(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?"));
}

AudioDevice::~AudioDevice() {
    if (!open_) return;
    HaltAll();
    for (auto& [key, c] : chunks_)
        if (c.chunk) Mix_FreeChunk(c.chunk);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::HaltAll() {
    Mix_HaltChannel(-1);
    voiceChannel_.clear();
}

Mix_Chunk* AudioDevice::ChunkFor(const AudioClipPtr& clip) {
    if (!clip || clip->samples.empty()) return nullptr;
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) {
        if (it->second.clip.lock() == clip) return it->second.chunk;
        if (it->second.chunk) Mix_FreeChunk(it->second.chunk);
        chunks_.erase(it);
    }
    Chunk& c = chunks_[clip.get()];
    c.clip = clip;
    SDL_AudioCVT cvt;
    int built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(clip->channels), clip->sampleRate, format_,
                                  Uint8(channels_), rate_);
    if (built < 0) {
        log_.Warning("Audio: clip \"" + clip->name + "\" cannot be converted: " + SDL_GetError());
        return nullptr;
    }
    const size_t bytes = clip->samples.size() * sizeof(int16_t);
    c.pcm.resize(bytes * size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(c.pcm.data(), clip->samples.data(), bytes);
    size_t finalBytes = bytes;
    if (built > 0) {
        cvt.buf = c.pcm.data();
        cvt.len = int(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            log_.Warning("Audio: clip \"" + clip->name + "\" cannot be converted: " + SDL_GetError());
            return nullptr;
        }
        finalBytes = size_t(cvt.len_cvt);
    }
    c.pcm.resize(finalBytes);
    c.chunk = Mix_QuickLoad_RAW(c.pcm.data(), Uint32(c.pcm.size()));
    if (!c.chunk) log_.Warning("Audio: clip \"" + clip->name + "\": " + Mix_GetError());
    return c.chunk;
}

void AudioDevice::CollectChunks() {
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (!it->second.clip.expired()) {
            ++it;
            continue;
        }
        for (int ch = 0; ch < kChannels; ++ch)
            if (Mix_Playing(ch) && Mix_GetChunk(ch) == it->second.chunk) Mix_HaltChannel(ch);
        if (it->second.chunk) Mix_FreeChunk(it->second.chunk);
        it = chunks_.erase(it);
    }
}

void AudioDevice::Sync(AudioSystem& audio) {
    if (!open_) {
        audio.TakeChanges();  // nobody plays them, but the model's change list must not grow
        return;
    }
    auto start = [&](const AudioVoice& v) {
        Mix_Chunk* chunk = ChunkFor(v.clip);
        if (!chunk) return;
        int ch = Mix_PlayChannel(-1, chunk, v.loop ? -1 : 0);
        if (ch < 0) {
            if (!busyLogged_) log_.Warning("Audio: all " + std::to_string(kChannels) + " channels busy; a sound is dropped");
            busyLogged_ = true;
            return;
        }
        Mix_Volume(ch, MixerVolume(v.Gain()));
        if (v.paused || v.pitch <= 0) Mix_Pause(ch);  // pitch 0 holds the sound where it is
        voiceChannel_[v.id] = ch;
    };
    if (&audio != source_) {
        HaltAll();
        source_ = &audio;
        audio.TakeChanges();
        for (const AudioVoice& v : audio.Voices()) start(v);
        return;
    }
    // Channels that ran to their end are free again.
    for (auto it = voiceChannel_.begin(); it != voiceChannel_.end();)
        it = Mix_Playing(it->second) ? std::next(it) : voiceChannel_.erase(it);

    AudioChanges changes = audio.TakeChanges();
    for (uint64_t id : changes.stopped) {
        auto it = voiceChannel_.find(id);
        if (it == voiceChannel_.end()) continue;
        Mix_HaltChannel(it->second);
        voiceChannel_.erase(it);
    }
    for (const AudioVoice& v : changes.started) start(v);
    for (const AudioVoice& v : changes.changed) {
        auto it = voiceChannel_.find(v.id);
        if (it == voiceChannel_.end()) continue;
        Mix_Volume(it->second, MixerVolume(v.Gain()));
        if (v.paused || v.pitch <= 0) Mix_Pause(it->second);
        else Mix_Resume(it->second);
    }
    CollectChunks();
}

}  // namespace kestrune
