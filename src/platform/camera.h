// A camera: vertical field of view, clip planes, depth (drawing order among cameras) and how the
// frame is cleared. It looks along its object's forward axis (+z), y up. The renderer draws the
// main camera (the enabled Camera on an active object tagged "MainCamera") or, when that is off,
// the active camera with the highest depth (the skill cameras). Depends on component.h and math.h.
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/type_info.h"

namespace kestrune {

enum class CameraClearFlags { Skybox, SolidColor };
const EnumInfo& ReflectEnum(CameraClearFlags);

class Camera : public Component {
    KESTRUNE_COMPONENT(Camera)
public:
    float fieldOfView = 60;  // degrees, vertical
    // The scenes are framed for a 16:9 screen. On a narrower one (4:3, 5:4) the view widens up and
    // down instead of losing its sides, so what stands at the edges stays in sight; at 0 the
    // vertical field of view holds at every aspect (pictures drawn to a fixed size).
    float framedAspect = 16.0f / 9.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;  // Skybox: the sky gradient
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};           // SolidColor
    bool enabled = true;

    // World -> view space (OpenGL's: looking down -z), from the object's world pose.
    Matrix4 ViewMatrix() const;
    Matrix4 ProjectionMatrix(float aspect) const;
    // The vertical field of view, in degrees, used at this aspect.
    float FieldOfViewAt(float aspect) const;
};

}  // namespace kestrune
