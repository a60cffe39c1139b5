// The backdrop camera's circle.
#include "frontend/orbit_camera.h"

#include <cmath>

#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace kestrune {

// Carries an object round a circle about a target and turns it towards that target, plus a fixed
// yaw offset. Start places it once, then each update advances the angle and works out the whole
// pose afresh from it, so changed fields take effect on the next frame.
const TypeInfo& OrbitCamera::StaticType() {
    static const TypeInfo t = DefineType<OrbitCamera, Behaviour>(
        "OrbitCamera",
        {KESTRUNE_FIELD(OrbitCamera, target), KESTRUNE_FIELD(OrbitCamera, radius), KESTRUNE_FIELD(OrbitCamera, height),
         KESTRUNE_FIELD(OrbitCamera, degreesPerSecond), KESTRUNE_FIELD(OrbitCamera, angle),
         KESTRUNE_FIELD(OrbitCamera, yawOffset)},
        {});
    return t;
}

// fmod keeps the angle within one lap, which preserves float precision, and keeps its sign: the
// starting -30 climbs through 0.
void OrbitCamera::Update() {
    // Unscaled: the backdrop keeps turning whatever the menu does with the time scale.
    angle = std::fmod(angle + degreesPerSecond * world().time.unscaledDeltaTime, 360.0f);
    Place();
}

void OrbitCamera::Place() {
    constexpr float kDegrees = 3.14159265f / 180.0f;
    const float a = angle * kDegrees;
    // With the default fields, angle 0 gives (0, 2.2, -6), a yaw of 0 and a pitch of about 11.3
    // degrees.
    const Vector3 position{target.x - std::sin(a) * radius, target.y + height, target.z - std::cos(a) * radius};
    transform().localPosition = position;
    const Vector3 forward{target.x - position.x, target.y - position.y, target.z - position.z};
    const float horizontal = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    const float yaw = std::atan2(forward.x, forward.z) / kDegrees;
    const float pitch = std::atan2(-forward.y, horizontal) / kDegrees;  // positive looks down
    transform().SetLocalEulerAngles({pitch, yaw + yawOffset, 0});
}

}  // namespace kestrune
