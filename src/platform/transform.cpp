// Transform: local values and world values composed through the parents.
#include "platform/transform.h"

#include "platform/game_object.h"

namespace kestrune {

Transform* Transform::parent() const {
    GameObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}

// The parent's matrix goes on the left, so a point takes the local transform first. Under an
// unrotated parent at x = 10 with scale 2, local x = 3 lands at 16.
Matrix4 Transform::LocalToWorld() const {
    Matrix4 local = Matrix4::TRS(localPosition, localRotation, localScale);
    if (Transform* p = parent()) return p->LocalToWorld() * local;
    return local;
}

Vector3 Transform::position() const {
    if (Transform* p = parent()) return p->LocalToWorld().MultiplyPoint(localPosition);
    return localPosition;
}

// Undoes the parent's matrix, which must be invertible: under that same parent, world x = 16 is
// stored as 3.
void Transform::SetPosition(Vector3 world) {
    if (Transform* p = parent()) localPosition = p->LocalToWorld().Inverse().MultiplyPoint(world);
    else localPosition = world;
}

Quaternion Transform::rotation() const {
    if (Transform* p = parent()) return (p->rotation() * localRotation).Normalized();
    return localRotation;
}

// World is parent * local, so local is the parent's inverse * world.
void Transform::SetRotation(Quaternion world) {
    if (Transform* p = parent()) localRotation = (p->rotation().Inverse() * world).Normalized();
    else localRotation = world.Normalized();
}

Vector3 Transform::lossyScale() const {
    if (Transform* p = parent()) return Scale(p->lossyScale(), localScale);
    return localScale;
}

// Multiplying on the right turns about the object's own axes; on the left it would be the
// parent's.
void Transform::Rotate(Vector3 eulerDeg) { localRotation = (localRotation * Quaternion::Euler(eulerDeg)).Normalized(); }

}  // namespace kestrune
