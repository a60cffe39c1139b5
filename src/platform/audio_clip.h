// A sound clip: 16-bit PCM in memory (interleaved when stereo) with a name and a sample rate.
// Clips are made by code (the game's procedural sounds) and shared read-only between the sources
// that play them and the device that mixes them. Depends on the standard library only.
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
    std::vector<int16_t> samples;  // frameCount() x channels values

    size_t frameCount() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
    double length() const;  // seconds

    static constexpr int kMinSampleRate = 8000;
    static constexpr int kMaxSampleRate = 192000;
    // A clip from PCM; null with a reason when the rate or channel count is out of range or the
    // samples do not make whole frames.
    static std::shared_ptr<const AudioClip> Create(std::string name, int sampleRate, int channels,
                                                   std::vector<int16_t> samples, std::string& error);
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace kestrune
