// AudioClip length and checked construction from PCM or a music file.
#include "platform/audio_clip.h"

#include "platform/midi_file.h"

namespace kestrune {

// Length is worked out on demand for PCM but stored for music, because a music clip holds no
// samples to count. Both factories check their input before building a clip, and a failure comes
// back as null with the reason in `error`. For example, 22050 frames at 44100 Hz last 0.5 seconds.
double AudioClip::length() const {
    if (isMusic()) return musicLength;
    return sampleRate > 0 ? double(frameCount()) / double(sampleRate) : 0.0;
}

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, int sampleRate, int channels,
                                                   std::vector<int16_t> samples, std::string& error) {
    std::string where = "audio clip \"" + name + "\": ";
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) {
        error = where + "sample rate " + std::to_string(sampleRate) + " is outside " + std::to_string(kMinSampleRate) +
                ".." + std::to_string(kMaxSampleRate);
        return nullptr;
    }
    if (channels != 1 && channels != 2) {
        error = where + std::to_string(channels) + " channels (1 or 2 are playable)";
        return nullptr;
    }
    // Channels is 1 or 2 by now, so the division is defined and mono passes at any count; 5
    // samples in stereo leave one over and fail.
    if (samples.size() % size_t(channels) != 0) {
        error = where + std::to_string(samples.size()) + " samples do not make whole stereo frames";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    clip->channels = channels;
    clip->samples = std::move(samples);
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::LoadMusic(std::string name, const std::string& path, std::string& error) {
    MidiSummary midi;
    if (!ReadMidiFile(path, midi, error)) {
        // Puts the clip's name in front of whatever reason ReadMidiFile left in `error`.
        error = "music \"" + name + "\": " + error;
        return nullptr;
    }
    int notes = 0;
    for (int n : midi.notesPerChannel) notes += n;
    if (notes == 0 || midi.lengthSeconds <= 0) {
        error = "music \"" + name + "\": " + path + " plays no note";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    // The non-empty path is what makes isMusic() true, so length() returns musicLength for this
    // clip.
    clip->musicPath = path;
    clip->musicLength = midi.lengthSeconds;
    return clip;
}

}  // namespace kestrune
