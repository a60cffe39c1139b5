// Scene-wide looks held by Graphics: ambient light, distance fog and the sky gradient drawn behind
// everything by cameras that clear to the sky. Plain data; scenes set it when they load.
// Depends on math.h.
#pragma once

#include "platform/math.h"

namespace kestrune {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
    Color ambientLight{0.32f, 0.34f, 0.40f, 1};
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.55f, 0.60f, 0.68f, 1};
    float fogStartDistance = 25;  // Linear
    float fogEndDistance = 120;   // Linear
    float fogDensity = 0.02f;     // Exponential modes
    Color skyTop{0.16f, 0.30f, 0.58f, 1};
    Color skyHorizon{0.62f, 0.72f, 0.84f, 1};
    Color skyBottom{0.22f, 0.22f, 0.24f, 1};
    float shadowDistance = 40;  // metres from the camera that the shadow map covers
};

}  // namespace kestrune
