// Position, rotation and scale of a game object, local to its parent; world values are composed
// through the parents on every read (hierarchies here are a few levels deep).
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace kestrune {

class Transform : public Component {
    KESTRUNE_COMPONENT(Transform)
public:
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale = Vector3::One();

    Transform* parent() const;

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 lossyScale() const;

    Vector3 localEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 deg) { localRotation = Quaternion::Euler(deg); }
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }

    // Rotates about one of the object's own axes (x, y or z of its local frame).
    void Rotate(Vector3 eulerDeg);
    void Translate(Vector3 delta) { localPosition += delta; }

    Vector3 forward() const { return rotation() * Vector3::Forward(); }
    Vector3 right() const { return rotation() * Vector3::Right(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }

    Matrix4 LocalToWorld() const;
    Vector3 TransformPoint(Vector3 local) const { return LocalToWorld().MultiplyPoint(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return LocalToWorld().Inverse().MultiplyPoint(world); }
};

}  // namespace kestrune
