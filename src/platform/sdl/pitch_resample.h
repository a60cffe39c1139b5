// Playing a clip faster or slower: the mixer plays chunks at one speed, so a voice with a pitch
// other than 1 gets its samples resampled (linear interpolation) into a chunk of its own. The
// speed is held within kMinPitch..kMaxPitch so a tiny pitch cannot make a huge buffer.
// Depends on the standard library only.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrune {

constexpr float kMinPitch = 0.1f;
constexpr float kMaxPitch = 10.0f;

// The interleaved frames of `samples` (`channels` per frame) played at `speed` x: about
// frames / speed frames long, the first frame unchanged.
std::vector<int16_t> ResamplePcm(const std::vector<int16_t>& samples, int channels, float speed);

// The speed a pitch plays at on the device: |pitch| held within kMinPitch..kMaxPitch, and a pitch
// close enough to 1 that nobody hears it (under a tenth of a semitone) counted as 1.
float DevicePitch(float pitch);

}  // namespace kestrune
