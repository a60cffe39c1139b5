// A post-processing profile: the five screen effects, each with its active flag and settings.
// Profiles are shared: volumes point at them, and the game flips flags on the shared objects.
// They are data: read from JSON (below) and registered by name in Graphics, and a component
// field holding a profile reads and writes as that name. Depends on math.h, reflect.h, nlohmann.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/math.h"
#include "platform/reflect.h"

namespace kestrune {

struct AmbientOcclusionSettings {
    bool active = false;
    float intensity = 1;  // 0 none .. 1 full darkening of occluded spots (up to 4)
    float radius = 0.5f;  // metres sampled around each point
};

struct BloomSettings {
    bool active = false;
    float threshold = 0.8f;  // brightness (0..1, the picture as shown) above which light blooms
    float intensity = 1;     // added amount of the blurred bright light
    float softKnee = 0.5f;   // 0 hard cut .. 1 gentle ramp below the threshold
    Color tint = Color::White();
};

struct VignetteSettings {
    bool active = false;
    float intensity = 0.35f;  // darkening at the corners, 0..1
    float smoothness = 0.4f;  // width of the falloff, 0.01..1
    Color color = Color::Black();
};

// Applied in this order: lift / gamma / gain per channel, contrast about mid grey, saturation,
// tint. The neutral values (below) leave the picture as it is.
struct ColorGradingSettings {
    bool active = false;
    float contrast = 1;           // 1 neutral
    float saturation = 1;         // 0 grey, 1 neutral
    Color lift{0, 0, 0, 1};       // added to the shadows
    Color gamma{1, 1, 1, 1};      // midtone power (> 1 brightens)
    Color gain{1, 1, 1, 1};       // multiplies the highlights
    Color tint = Color::White();  // multiplies everything
};

struct DepthOfFieldSettings {
    bool active = false;
    float focusDistance = 10;  // metres from the camera that stay sharp
    float aperture = 1;        // blur strength: larger blurs more away from the focus
    float maxBlur = 1;         // 0..1 cap of the blur amount
};

struct PostProcessProfile {
    std::string name;
    AmbientOcclusionSettings ambientOcclusion;
    BloomSettings bloom;
    VignetteSettings vignette;
    ColorGradingSettings colorGrading;
    DepthOfFieldSettings depthOfField;

    bool AnyActive() const {
        return ambientOcclusion.active || bloom.active || vignette.active || colorGrading.active || depthOfField.active;
    }
};

using PostProcessProfilePtr = std::shared_ptr<PostProcessProfile>;

// {"name": "...", "bloom": {"active": true, "threshold": 0.9}, ...}: every key optional, unknown
// keys and wrong types are errors (named with `where`). `out` is left unchanged on failure.
bool PostProcessProfileFromJson(const nlohmann::json& j, const std::string& where, PostProcessProfile& out,
                                std::string& error);
nlohmann::json PostProcessProfileToJson(const PostProcessProfile& profile);

// A profile field reads as its name and is set from the name of a profile registered in the
// World's Graphics (null = none).
Value ProfileToValue(const PostProcessProfilePtr& profile);
bool ProfileFromValue(const Value& v, PostProcessProfilePtr& out, World& world, std::string& error);

template <>
struct ValueTraits<PostProcessProfilePtr> {
    static std::string Name() { return "PostProcessProfile"; }
    static Value To(const PostProcessProfilePtr& x) { return ProfileToValue(x); }
    static bool From(const Value& v, PostProcessProfilePtr& out, World& w, std::string& err) {
        return ProfileFromValue(v, out, w, err);
    }
};

}  // namespace kestrune
