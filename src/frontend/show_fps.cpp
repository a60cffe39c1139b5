// The frame-rate readout.
#include "frontend/show_fps.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrune {

const TypeInfo& ShowFPS::StaticType() {
    static const TypeInfo t = DefineType<ShowFPS, Behaviour>(
        "ShowFPS", {KESTRUNE_FIELD(ShowFPS, fpsText), KESTRUNE_FIELD(ShowFPS, deltaTime)}, {});
    return t;
}

void ShowFPS::Update() {
    deltaTime += (world().time.deltaTime - deltaTime) * 0.1f;
    if (!fpsText) return;
    // A pause from the first frame leaves the smoothed time at 0: the rate is unbounded.
    // The smoothed time only approaches a steady frame time from below, so 1 / deltaTime sits a hair
    // above the true rate for good; the thousandth keeps a steady 60 reading 60, not 61.
    const float fps = deltaTime > 0 ? std::ceil(1.0f / deltaTime - 1e-3f) : std::numeric_limits<float>::infinity();
    fpsText->text = std::isfinite(fps) && fps < 1e9f ? "FPS: " + std::to_string(int(fps)) : "FPS: inf";
}

}  // namespace kestrune
