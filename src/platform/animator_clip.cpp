// Clip lookups and track sampling.
#include "platform/animator_clip.h"

namespace kestrune {

// Looks clips up by name and samples keyframe tracks. Both samplers get a key index and fraction
// from Segment and interpolate only when the fraction is above zero, which guarantees that a next
// key exists.
const AnimationClip* ClipSet::Find(std::string_view clip) const {
    auto it = clips.find(clip);
    return it == clips.end() ? nullptr : &it->second;
}

const AnimationClip* FindClip(const ClipLayers& layers, std::string_view clip) {
    // The first layer holding the name wins, and null layers are skipped. The pointer refers into
    // that set, so the caller must keep the set alive.
    for (const auto& set : layers)
        if (set)
            if (const AnimationClip* c = set->Find(clip)) return c;
    return nullptr;
}

namespace {

// Index of the last key at or before `position` (0 when before all), and the fraction toward the
// next key.
template <class Key>
size_t Segment(const std::vector<Key>& keys, float position, float& fraction) {
    fraction = 0;
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].time <= position) ++i;
    // Keys at 0, 0.5 and 1 with position 0.75 give index 1 and fraction 0.25 / 0.5 = 0.5.
    if (i + 1 < keys.size() && position > keys[i].time) {
        float span = keys[i + 1].time - keys[i].time;
        fraction = span > 0 ? (position - keys[i].time) / span : 1.0f;
    }
    return i;
}

}  // namespace

void SampleRoot(const std::vector<RootKey>& keys, float position, Vector3& outPosition, Vector3& outEuler) {
    // An empty track leaves both outputs as the caller set them.
    if (keys.empty()) return;
    float f;
    size_t i = Segment(keys, position, f);
    if (f <= 0) {
        outPosition = keys[i].position;
        outEuler = keys[i].rotation;
        return;
    }
    outPosition = Lerp(keys[i].position, keys[i + 1].position, f);
    outEuler = Lerp(keys[i].rotation, keys[i + 1].rotation, f);
}

Quaternion SampleBone(const BoneTrack& track, float position) {
    if (track.keys.empty()) return Quaternion::Identity();
    float f;
    size_t i = Segment(track.keys, position, f);
    if (f <= 0) return track.keys[i].rotation;
    return Slerp(track.keys[i].rotation, track.keys[i + 1].rotation, f);
}

}  // namespace kestrune
