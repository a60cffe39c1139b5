// SDL2_mixer playback of the audio model.
#include "platform/sdl/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio_system.h"
#include "platform/sdl/log_relay.h"
#include "platform/sdl/pitch_resample.h"
#include "platform/sdl/sound_font.h"

namespace kestrune {

namespace {

// Plays the voices of an AudioSystem on SDL_mixer. Sync takes the model's list of stopped, started
// and changed voices and applies it: sound effects get a mixer channel and a converted chunk from
// a cache keyed by clip and speed, while music goes to the single music stream. Voice ids link the
// model to channels, and a voice that could not be started is simply ignored by later changes. If
// the device cannot be opened, Sync only empties the change list.
int MixerVolume(float gain) { return int(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// At full music volume SDL_mixer drives FluidSynth hard enough to clip a full General MIDI
// arrangement and bury the effects; the stream plays at this share of the voice's volume, which
// leaves the shipped tracks' peaks around a third of full scale.
constexpr float kMusicLevel = 0.4f;
// The share is applied before the clamp, so a gain of 1 gives 0.4 x 128, rounded to 51.
int MusicVolume(float gain) { return MixerVolume(gain * kMusicLevel); }

// Pitch 0 (or below) holds a voice where it is; the model does not advance it either.
bool Held(const AudioVoice& v) { return v.paused || v.pitch <= 0; }

// Rounding to thousandths lets nearly equal speeds share one chunk: 1.2496 and 1.2504 both give
// 1250.
int PitchKey(float devicePitch) { return int(std::lround(devicePitch * 1000)); }

}  // namespace

// Each failure undoes the steps already taken and returns with open_ still false, which is what
// the destructor and Sync test.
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
    // The device's actual rate, format and channel count are read back, because clips are
    // converted to these and not to the values requested above.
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
    // Playback stops first, then chunks and music are freed while the mixer is still open, and
    // only then is it closed. Mix_Quit is needed only if MusicReady has tried Mix_Init.
    HaltAll();
    for (auto& [key, c] : chunks_)
        if (c.chunk) Mix_FreeChunk(c.chunk);
    chunks_.clear();
    for (auto& [key, m] : musics_)
        if (m.music) Mix_FreeMusic(m.music);
    musics_.clear();
    Mix_CloseAudio();
    if (musicChecked_) Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Only the tail belongs to the channel; the full chunk it may have been cut from stays in chunks_.
void AudioDevice::FreeChannel(Channel& c) {
    if (c.tail) Mix_FreeChunk(c.tail);  // halts the channel if it still plays the tail
    c.tail = nullptr;
}

void AudioDevice::HaltAll() {
    Mix_HaltChannel(-1);
    for (auto& [id, c] : voiceChannel_) FreeChannel(c);
    voiceChannel_.clear();
    Mix_HaltMusic();
    // Id 0 stands for no music voice.
    musicVoice_ = 0;
}

// Returns the clip converted to the device's format at the speed DevicePitch gives, building it on
// first use. The result belongs to the cache, and null means there is nothing to play.
AudioDevice::Chunk* AudioDevice::ChunkFor(const AudioClipPtr& clip, float pitch) {
    if (!clip || clip->samples.empty()) return nullptr;
    const float speed = DevicePitch(pitch);
    const ChunkKey key{clip.get(), PitchKey(speed)};
    auto it = chunks_.find(key);
    if (it != chunks_.end()) {
        // The key holds a bare address, which a new clip may reuse after the old one is gone;
        // comparing the weak pointer tells them apart. An entry with a null chunk records an
        // earlier failure, so the conversion and its warning are not repeated.
        if (it->second.clip.lock() == clip) return it->second.chunk ? &it->second : nullptr;
        if (it->second.chunk) Mix_FreeChunk(it->second.chunk);
        chunks_.erase(it);
    }
    // The entry is made before the conversion, so the early returns below leave it behind as that
    // record of failure.
    Chunk& c = chunks_[key];
    c.clip = clip;
    // Declared outside the expression because source may refer to it until the samples have been
    // copied.
    std::vector<int16_t> resampled;
    const std::vector<int16_t>& source =
        speed == 1.0f ? clip->samples : (resampled = ResamplePcm(clip->samples, clip->channels, speed));
    SDL_AudioCVT cvt;
    int built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(clip->channels), clip->sampleRate, format_,
                                  Uint8(channels_), rate_);
    // Negative means the conversion is impossible, 0 that the samples already fit the device, and
    // positive that SDL_ConvertAudio has work to do.
    if (built < 0) {
        log_.Warning("Audio: clip \"" + clip->name + "\" cannot be converted: " + SDL_GetError());
        return nullptr;
    }
    const size_t bytes = source.size() * sizeof(int16_t);
    // SDL converts in place and may need len_mult times the input size on the way, so the buffer
    // is made that large first and cut to the final length afterwards.
    c.pcm.resize(bytes * size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(c.pcm.data(), source.data(), bytes);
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
    // Mix_QuickLoad_RAW keeps this pointer and copies nothing, so pcm must keep its size and place
    // for as long as the chunk exists.
    c.chunk = Mix_QuickLoad_RAW(c.pcm.data(), Uint32(c.pcm.size()));
    if (!c.chunk) log_.Warning("Audio: clip \"" + clip->name + "\": " + Mix_GetError());
    return c.chunk ? &c : nullptr;
}

// The caches hold clips only weakly and so do not keep them alive. Entries whose clip has gone are
// dropped here, including those that record a failure.
void AudioDevice::CollectChunks() {
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (!it->second.clip.expired()) {
            ++it;
            continue;
        }
        if (it->second.chunk) Mix_FreeChunk(it->second.chunk);  // halts the channels playing it
        it = chunks_.erase(it);
    }
    for (auto it = musics_.begin(); it != musics_.end();) {
        if (!it->second.clip.expired()) {
            ++it;
            continue;
        }
        if (it->second.music) Mix_FreeMusic(it->second.music);
        it = musics_.erase(it);
    }
}

bool AudioDevice::MusicReady() {
    if (musicChecked_) return musicReady_;
    // Set before the attempt, so a failure is remembered too and its warning appears once. The
    // check waits for the first music voice, so a game without music does not look for a sound
    // font.
    musicChecked_ = true;
    // Mix_Init returns the formats it has ready, so the MIDI bit has to be tested in the result.
    if ((Mix_Init(MIX_INIT_MID) & MIX_INIT_MID) == 0) {
        log_.Warning(std::string("Audio: this SDL_mixer plays no MIDI (") + Mix_GetError() +
                     "); the music stays silent");
        return false;
    }
    std::string font = FindSoundFont();
    if (font.empty()) {
        std::string looked = "SDL_SOUNDFONTS";
        for (const std::string& p : DefaultSoundFontPaths()) looked += ", " + p;
        log_.Warning("Audio: no General MIDI sound font found (looked at " + looked +
                     "); the music stays silent. On Debian: apt-get install timgm6mb-soundfont");
        return false;
    }
    if (Mix_SetSoundFonts(font.c_str()) == 0) {
        log_.Warning(std::string("Audio: the sound font cannot be set (") + Mix_GetError() +
                     "); the music stays silent");
        return false;
    }
    log_.Info("Audio: music through the sound font " + font);
    musicReady_ = true;
    return true;
}

void AudioDevice::StartMusic(const AudioVoice& v) {
    if (!MusicReady()) return;
    Music& m = musics_[v.clip.get()];
    // True for a new entry and for one whose address now belongs to another clip. A failed load is
    // kept as a null music under the same clip, so the file is not tried again on each start.
    if (m.clip.lock() != v.clip) {
        if (m.music) Mix_FreeMusic(m.music);
        m = Music{v.clip, Mix_LoadMUS(v.clip->musicPath.c_str())};
        if (!m.music && !musicFailLogged_) {
            log_.Warning("Audio: music \"" + v.clip->name + "\" (" + v.clip->musicPath +
                         ") cannot be played: " + Mix_GetError());
            musicFailLogged_ = true;
        }
    }
    if (!m.music) return;
    if (Mix_PlayMusic(m.music, v.loop ? -1 : 0) != 0) {
        if (!musicFailLogged_) log_.Warning("Audio: music \"" + v.clip->name + "\": " + Mix_GetError());
        musicFailLogged_ = true;
        return;
    }
    Mix_VolumeMusic(MusicVolume(v.Gain()));
    if (v.paused) Mix_PauseMusic();
    // SDL_mixer has one music stream, so a new start takes over from the previous voice. Since
    // only the latest id is kept, stopping or changing the older voice no longer affects the
    // stream.
    musicVoice_ = v.id;
}

void AudioDevice::StartVoice(const AudioVoice& v) {
    if (!v.clip) return;
    if (v.clip->isMusic()) {
        StartMusic(v);
        return;
    }
    // A voice that starts with pitch 0 or below has no usable speed; it gets the chunk for speed 1
    // and is paused right after it starts.
    Chunk* chunk = ChunkFor(v.clip, v.pitch > 0 ? v.pitch : 1.0f);
    if (!chunk) return;
    int ch = Mix_PlayChannel(-1, chunk->chunk, v.loop ? -1 : 0);
    // With every channel taken the sound is dropped and gets no entry, so later changes to its id
    // do nothing. The warning is given once per device.
    if (ch < 0) {
        if (!busyLogged_)
            log_.Warning("Audio: all " + std::to_string(kChannels) + " channels busy; a sound is dropped");
        busyLogged_ = true;
        return;
    }
    Mix_Volume(ch, MixerVolume(v.Gain()));
    if (Held(v)) Mix_Pause(ch);
    voiceChannel_[v.id] = Channel{ch, DevicePitch(v.pitch > 0 ? v.pitch : 1.0f), nullptr};
}

void AudioDevice::ChangeVoice(const AudioVoice& v) {
    // Music follows volume and pause only; its pitch is ignored.
    if (v.id == musicVoice_) {
        Mix_VolumeMusic(MusicVolume(v.Gain()));
        if (v.paused) Mix_PauseMusic();
        else Mix_ResumeMusic();
        return;
    }
    auto it = voiceChannel_.find(v.id);
    if (it == voiceChannel_.end()) return;
    Channel& c = it->second;
    // Device speeds are compared, so a pitch change that maps to the same speed does not restart
    // the sound. A pitch of 0 or below skips this block and is handled by the pause at the end.
    if (v.pitch > 0 && DevicePitch(v.pitch) != c.pitch) {
        // A new speed: carry on from where the model says the voice is, in the chunk of that speed.
        Chunk* chunk = ChunkFor(v.clip, v.pitch);
        Mix_HaltChannel(c.channel);
        FreeChannel(c);
        if (!chunk) {
            voiceChannel_.erase(it);
            return;
        }
        c.pitch = DevicePitch(v.pitch);
        Mix_Chunk* play = chunk->chunk;
        // A looping voice restarts from the beginning of the new chunk, because a tail would
        // repeat only the rest of the sound.
        if (!v.loop) {
            const size_t frameBytes = size_t(SDL_AUDIO_BITSIZE(format_) / 8) * size_t(channels_);
            // The position is in clip seconds, so dividing by the speed gives the time in the
            // resampled chunk. At position 1, speed 2 and 44100 Hz that is frame 22050, or byte
            // 88200 for 16-bit stereo. The frame number is made whole before multiplying, which
            // keeps the offset on a frame boundary.
            size_t offset = size_t(v.position / double(c.pitch) * rate_) * frameBytes;
            // At or past the end there is nothing left to play, so the voice is forgotten; its
            // channel is already halted.
            if (offset >= chunk->pcm.size()) {
                voiceChannel_.erase(it);
                return;
            }
            // The tail points into the chunk's own pcm, so those bytes must stay in place while it
            // plays.
            c.tail = Mix_QuickLoad_RAW(chunk->pcm.data() + offset, Uint32(chunk->pcm.size() - offset));
            play = c.tail;
        }
        if (!play || Mix_PlayChannel(c.channel, play, v.loop ? -1 : 0) < 0) {
            FreeChannel(c);
            voiceChannel_.erase(it);
            return;
        }
    }
    Mix_Volume(c.channel, MixerVolume(v.Gain()));
    if (Held(v)) Mix_Pause(c.channel);
    else Mix_Resume(c.channel);
}

// An id that has no channel, because its sound ended or did not start, is ignored.
void AudioDevice::StopVoice(uint64_t id) {
    if (id == musicVoice_) {
        Mix_HaltMusic();
        musicVoice_ = 0;
        return;
    }
    auto it = voiceChannel_.find(id);
    if (it == voiceChannel_.end()) return;
    Mix_HaltChannel(it->second.channel);
    FreeChannel(it->second);
    voiceChannel_.erase(it);
}

void AudioDevice::Sync(AudioSystem& audio) {
    if (!open_) {
        audio.TakeChanges();  // nobody plays them, but the model's change list must not grow
        return;
    }
    // A different AudioSystem means that the ids held here belong to another model, so everything
    // stops. Its pending changes are discarded because Voices is taken as the complete starting
    // state; applying both could start a voice twice.
    if (&audio != source_) {
        HaltAll();
        source_ = &audio;
        audio.TakeChanges();
        for (const AudioVoice& v : audio.Voices()) StartVoice(v);
        return;
    }
    // Channels that ran to their end are free again.
    for (auto it = voiceChannel_.begin(); it != voiceChannel_.end();) {
        // Mix_Playing also counts paused channels, so held voices stay. Finished ones must go
        // before new voices start: the mixer may give the same channel to another voice, and the
        // old id would then control it.
        if (Mix_Playing(it->second.channel)) {
            ++it;
            continue;
        }
        FreeChannel(it->second);
        it = voiceChannel_.erase(it);
    }
    if (musicVoice_ && !Mix_PlayingMusic()) musicVoice_ = 0;

    AudioChanges changes = audio.TakeChanges();
    // Stops come first to free channels for the starts, and changes last so that they find voices
    // started in the same batch.
    for (uint64_t id : changes.stopped) StopVoice(id);
    for (const AudioVoice& v : changes.started) StartVoice(v);
    for (const AudioVoice& v : changes.changed) ChangeVoice(v);
    CollectChunks();
}

}  // namespace kestrune
