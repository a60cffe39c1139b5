// Animation clips: a length, events that call operations by name, child-object windows (attack,
// damage and guard boxes), keyframes of the owner's own transform and of child "bones". Clips come
// in named sets (one per character over a shared default); the data is loaded once and shared.
// Depends on math.h and value.h; the JSON format is described in animator_controller.h.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/value.h"

namespace kestrune {

// All times are normalized: 0 is the clip's start, 1 its end.
struct ClipEvent {
    float time = 0;
    std::string function;  // the operation called on the animator's object
    Value argument;        // Null, Int, Float, String or Bool
};

// While the clip position is in [start, end) the child is active, at `offset` (when given) and with
// `size` written into its BoxCollider (when given and the child has one).
struct ClipWindow {
    std::string child;  // path below the animator's object, "A/B" allowed
    float start = 0;
    float end = 1;
    bool hasOffset = false;
    Vector3 offset;
    bool hasSize = false;
    Vector3 size;
};

struct RootKey {
    float time = 0;
    Vector3 position;
    Vector3 rotation;  // Euler degrees, interpolated linearly so a key may turn more than 180
};

struct BoneKey {
    float time = 0;
    Quaternion rotation;  // from the Euler degrees of the file
};

struct BoneTrack {
    std::string bone;           // path below the animator's object
    std::vector<BoneKey> keys;  // time order, at least one
};

// A child's local position and rotation over the clip (a camera's move around its owner).
struct ChildTrack {
    std::string child;          // path below the animator's object
    std::vector<RootKey> keys;  // time order, at least one
};

struct AnimationClip {
    std::string name;
    float length = 1;                 // seconds, > 0
    std::vector<ClipEvent> events;    // time order (file order among equal times)
    std::vector<ClipWindow> windows;  // file order
    std::vector<RootKey> root;        // time order; empty: the owner's transform is left alone
    std::vector<BoneTrack> bones;
    std::vector<ChildTrack> children;
};

struct ClipSet {
    std::string name;    // the file's stem
    std::string source;  // the file it came from, for messages
    std::map<std::string, AnimationClip, std::less<>> clips;

    const AnimationClip* Find(std::string_view clip) const;
};

// Clip sets searched in order: a character's own set first, then the shared default set.
using ClipLayers = std::vector<std::shared_ptr<const ClipSet>>;
const AnimationClip* FindClip(const ClipLayers& layers, std::string_view clip);

// Track sampling at a normalized position (before the first key: the first key; after the last:
// the last). Also used by the renderer to pose a previous state during a blend.
void SampleRoot(const std::vector<RootKey>& keys, float position, Vector3& outPosition, Vector3& outEuler);
Quaternion SampleBone(const BoneTrack& track, float position);

}  // namespace kestrune
