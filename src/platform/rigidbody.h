// A rigid body on the world x-y plane: the object (and the colliders below it) is moved by the
// physics step. Velocity, one-step forces, mass, drag and gravity; dynamic or kinematic.
// Depends on behaviour.h and math.h; the Box2D body behind it belongs to Physics (physics.h).
#pragma once

#include "platform/behaviour.h"
#include "platform/math.h"

class b2Body;

namespace kestrune {

class Rigidbody final : public Behaviour {
    KESTRUNE_COMPONENT(Rigidbody)
public:
    float mass = 1;  // must be positive; read at every step
    float drag = 0;  // linear damping, per second
    float gravityScale = 1;
    bool useGravity = true;
    bool isKinematic = false;     // moved only by velocity, MovePosition and transform writes
    bool freezeRotation = false;  // fighters stay upright

    // The plane velocity; z is ignored when set and reads 0.
    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    // A force acting over the next fixed step: velocity changes by force / mass x step length.
    // Forces added before one step add up; kinematic bodies ignore them.
    void AddForce(Vector3 force);
    // Moves to `position` (x, y) during the next step: a kinematic body sweeps there (pushing what
    // it meets), a dynamic one is placed there keeping its velocity.
    void MovePosition(Vector3 position);

    void Awake() override;
    void OnDestroy() override;

private:
    friend class Physics;
    b2Body* body_ = nullptr;  // created by the first step after Awake
    Vector2 velocity_;        // held until the body exists
    Vector2 force_;
    Vector2 moveTarget_;
    bool hasMoveTarget_ = false;
};

}  // namespace kestrune
