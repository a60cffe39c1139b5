// Linear-interpolation resampling of interleaved 16-bit PCM.
#include "platform/sdl/pitch_resample.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

// Changes the speed of PCM by reading the input at fractional positions and blending the two
// nearest frames, channel by channel. DevicePitch turns a pitch into a speed in the accepted
// range. At speed 2, five frames give ceil(5 / 2) = 3, read at positions 0, 2 and 4. Empty input
// or a channel count below 1 gives an empty result.
std::vector<int16_t> ResamplePcm(const std::vector<int16_t>& samples, int channels, float speed) {
    if (channels <= 0 || samples.empty()) return {};
    const double step = std::clamp(double(speed), double(kMinPitch), double(kMaxPitch));
    const size_t frames = samples.size() / size_t(channels);
    const size_t outFrames = std::max<size_t>(1, size_t(std::ceil(double(frames) / step)));
    std::vector<int16_t> out(outFrames * size_t(channels));
    for (size_t f = 0; f < outFrames; ++f) {
        double at = double(f) * step;
        size_t i = std::min(size_t(at), frames - 1);
        size_t j = std::min(i + 1, frames - 1);
        double t = at - double(i);
        if (t > 1) t = 1;  // the last frames hold the final sample
        for (int c = 0; c < channels; ++c) {
            double a = samples[i * size_t(channels) + size_t(c)];
            double b = samples[j * size_t(channels) + size_t(c)];
            // The blend lies between two 16-bit samples, so the rounded value fits without
            // clamping.
            out[f * size_t(channels) + size_t(c)] = int16_t(std::lround(a + (b - a) * t));
        }
    }
    return out;
}

// The sign is dropped, so -2 plays at 2, and a pitch of 0 is raised to 0.1.
float DevicePitch(float pitch) {
    float p = std::clamp(std::fabs(pitch), kMinPitch, kMaxPitch);
    // A tenth of a semitone is a ratio of 2^(1/120), about 0.58 %.
    if (std::fabs(p - 1.0f) < 0.0058f) return 1.0f;
    return p;
}

}  // namespace kestrune
