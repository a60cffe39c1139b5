// StageLook: a stage's scene-wide looks (ambient light, fog, the sky gradient), written into the
// World's render settings whenever the stage is enabled, so activating a stage shows its sky and
// fog. Depends on behaviour.h and render_settings.h.
#pragma once

#include "platform/behaviour.h"
#include "platform/render_settings.h"

namespace kestrune {

class StageLook : public Behaviour {
    KESTRUNE_COMPONENT(StageLook)
public:
    Color ambientLight;
    Color fogColor;
    float fogStartDistance = 20;
    float fogEndDistance = 60;
    Color skyTop, skyHorizon, skyBottom;

    // Writes the look into `settings` (fog on, linear).
    void ApplyTo(RenderSettings& settings) const;
    void OnEnable() override;
};

}  // namespace kestrune
