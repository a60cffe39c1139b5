// A sound clip: 16-bit PCM in memory (interleaved when stereo) with a name and a sample rate, or a
// music file (a Standard MIDI File) that the device streams through its synthesizer. Clips are made
// by code (the game's procedural sounds) or loaded (the music) and shared read-only between the
// sources that play them and the device that mixes them. Depends on midi_file.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrune {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;              // 1 mono, 2 stereo
    std::vector<int16_t> samples;  // frameCount() x channels values; empty for music
    std::string musicPath;         // a music clip's file; empty for PCM
    double musicLength = 0;        // a music clip's length in seconds

    bool isMusic() const { return !musicPath.empty(); }
    size_t frameCount() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
    double length() const;  // seconds

    static constexpr int kMinSampleRate = 8000;
    static constexpr int kMaxSampleRate = 192000;
    // A clip from PCM; null with a reason when the rate or channel count is out of range or the
    // samples do not make whole frames.
    static std::shared_ptr<const AudioClip> Create(std::string name, int sampleRate, int channels,
                                                   std::vector<int16_t> samples, std::string& error);
    // A music clip from a MIDI file, which is read once to check it and to learn its length; null
    // with a reason naming the file when it cannot be read, is no MIDI file or plays no note.
    static std::shared_ptr<const AudioClip> LoadMusic(std::string name, const std::string& path, std::string& error);
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace kestrune
