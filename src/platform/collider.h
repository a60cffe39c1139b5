// Colliders: the boxes physics pushes apart (solid) or reports overlaps of (trigger). A collider
// on an object under a Rigidbody belongs to the nearest such body; one with none is static (floor,
// walls). The box follows its object's transform at every step, projected onto the x-y plane.
// Depends on behaviour.h and math.h; Physics (physics.h) keeps the Box2D side.
#pragma once

#include "platform/behaviour.h"
#include "platform/math.h"

namespace kestrune {

class Rigidbody;

// What every collider has; notices name the other collider by this class.
class Collider : public Behaviour {
    KESTRUNE_COMPONENT(Collider)
public:
    bool isTrigger = false;  // reports overlaps, pushes nothing
    float friction = 0.6f;   // solid colliders; combined as the square root of the two values

    // The body this collider moves with (as of the last physics step); null when static.
    Rigidbody* attachedRigidbody() const { return attachedRigidbody_; }

protected:
    Collider() = default;

private:
    friend class Physics;
    Rigidbody* attachedRigidbody_ = nullptr;
};

// An oriented box in its object's local space. Animation tracks write `center` and `size`; the
// parents' scale applies, negative scale included, so a box in front of a fighter stays in front
// when the fighter flips its facing.
class BoxCollider final : public Collider {
    KESTRUNE_COMPONENT(BoxCollider)
public:
    Vector3 center;
    Vector3 size = Vector3::One();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace kestrune
