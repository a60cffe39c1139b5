// A post-processing volume: points at a shared profile the game switches (the stage look, the
// skill look). Every volume is global; the enabled one on an active object with the highest
// priority is the one the renderer applies (the first of equals). Its effect flags read and write
// through to the current profile, so a scenario can check them. Depends on post_process_profile.h.
#pragma once

#include "platform/component.h"
#include "platform/post_process_profile.h"

namespace kestrune {

class PostProcessVolume : public Component {
    KESTRUNE_COMPONENT(PostProcessVolume)
public:
    PostProcessProfilePtr profile;
    float priority = 0;
    bool enabled = true;

    // The current profile's flags; false (and no change) without a profile.
    bool ambientOcclusion() const { return profile && profile->ambientOcclusion.active; }
    void SetAmbientOcclusion(bool on) {
        if (profile) profile->ambientOcclusion.active = on;
    }
    bool bloom() const { return profile && profile->bloom.active; }
    void SetBloom(bool on) {
        if (profile) profile->bloom.active = on;
    }
    bool vignette() const { return profile && profile->vignette.active; }
    void SetVignette(bool on) {
        if (profile) profile->vignette.active = on;
    }
    bool colorGrading() const { return profile && profile->colorGrading.active; }
    void SetColorGrading(bool on) {
        if (profile) profile->colorGrading.active = on;
    }
    bool depthOfField() const { return profile && profile->depthOfField.active; }
    void SetDepthOfField(bool on) {
        if (profile) profile->depthOfField.active = on;
    }
};

}  // namespace kestrune
