// Facing-frame helpers.
#include "content/facing_frame.h"

#include <cmath>

namespace kestrune {

Quaternion LookRotation(Vector3 d) {
    float len = d.Magnitude();
    if (len <= 0) return Quaternion::Identity();
    d = d / len;
    // Euler order z, x, y: forward = (cos p sin y, -sin p, cos p cos y).
    float yaw = std::atan2(d.x, d.z) * kRad2Deg;
    float pitch = -std::asin(Mathf::Clamp(d.y, -1.0f, 1.0f)) * kRad2Deg;
    return Quaternion::Euler(pitch, yaw, 0);
}

Vector3 FacingToLocal(const FacingPoint& p, float yawDegrees) {
    float yaw = yawDegrees * kDeg2Rad;
    // The viewer sits toward world -z; in the root's frame that is (sin yaw, 0, -cos yaw).
    return {p.toward * std::sin(yaw), p.up, p.forward - p.toward * std::cos(yaw)};
}

Quaternion LocalLookRotation(Vector3 from, Vector3 to, bool mirrored) {
    Vector3 d = to - from;
    if (mirrored) d.z = -d.z;
    return LookRotation(d);
}

}  // namespace kestrune
