// A directional light shining along its object's forward axis (+z): colour, intensity, and a
// shadow map when `shadows` is on (strength 0 = no darkening, 1 = full). The renderer lights with
// the first few active lights; the first one with shadows casts them. Depends on component.h.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace kestrune {

class Light : public Component {
    KESTRUNE_COMPONENT(Light)
public:
    Color color = Color::White();
    float intensity = 1;
    bool shadows = true;
    float shadowStrength = 0.8f;
    bool enabled = true;

    static constexpr int kMaxLights = 4;  // lights beyond this are ignored
};

}  // namespace kestrune
