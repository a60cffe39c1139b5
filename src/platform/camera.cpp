// Camera matrices and reflection.
#include "platform/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/reflect.h"
#include "platform/transform.h"

namespace kestrune {

// Turns a camera's pose and lens settings into view and projection matrices, computed afresh on
// each call. The projection takes its angle from FieldOfViewAt, so widening for narrow screens
// happens in one place, and out-of-range lens values are limited on use while the fields keep what
// was set.
const EnumInfo& ReflectEnum(CameraClearFlags) {
    static const EnumInfo info{"CameraClearFlags", {"Skybox", "SolidColor"}};
    return info;
}

Matrix4 Camera::ViewMatrix() const {
    // The world looks along +z; OpenGL's eye space along -z: invert the pose, then mirror z.
    Matrix4 view = Matrix4::TRS(transform().position(), transform().rotation(), Vector3::One()).Inverse();
    // Negates the third row, one element per column: a point 5 units ahead goes from z = 5 to z =
    // -5.
    for (int c = 0; c < 4; ++c) view.m[c * 4 + 2] = -view.m[c * 4 + 2];
    return view;
}

float Camera::FieldOfViewAt(float aspect) const {
    float fov = std::clamp(fieldOfView, 0.1f, 179.0f);
    if (aspect <= 0 || framedAspect <= 0 || aspect >= framedAspect) return fov;
    // Keep the horizontal extent the framed aspect would show.
    constexpr float kDegrees = 57.29577951f;
    // At 60 degrees framed for 16:9, a 4:3 screen gives atan(0.577 x 1.333), about 37.6 degrees,
    // so about 75.2 in full.
    float half = std::atan(std::tan(fov / kDegrees / 2) * framedAspect / aspect);
    return std::min(2 * half * kDegrees, 179.0f);
}

Matrix4 Camera::ProjectionMatrix(float aspect) const {
    float nearZ = std::max(nearClipPlane, 1e-4f);
    // Keeps far beyond near so the depth range is never empty: near 0.3 with far 0.1 uses 0.3003.
    float farZ = std::max(farClipPlane, nearZ * 1.001f);
    return Matrix4::Perspective(FieldOfViewAt(aspect), aspect > 0 ? aspect : 1, nearZ, farZ);
}

const TypeInfo& Camera::StaticType() {
    static const TypeInfo t = DefineType<Camera, Component>(
        "Camera", {Field("fieldOfView", &Camera::fieldOfView), Field("nearClipPlane", &Camera::nearClipPlane),
                   Field("farClipPlane", &Camera::farClipPlane),
                   Field("framedAspect", &Camera::framedAspect), Field("depth", &Camera::depth),
                   Field("clearFlags", &Camera::clearFlags), Field("backgroundColor", &Camera::backgroundColor),
                   Field("enabled", &Camera::enabled)});
    return t;
}

}  // namespace kestrune
