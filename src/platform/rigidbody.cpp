// Rigidbody: the velocity and force interface the game uses, and its registration with Physics.
// Depends on Box2D's body for reading and writing the velocity between steps.
#include "platform/rigidbody.h"

#include <box2d/b2_body.h>

#include <cmath>
#include <string>

#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace kestrune {

namespace {
// Holds what game code asks of a body until the physics step can use it. Awake registers the
// component with Physics and OnDestroy removes it, while the Box2D body comes into being later, so
// velocity works both with and without one. Forces and move targets wait in fields for Physics.
// Non-finite input is refused before it can reach the simulation.
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

const TypeInfo& Rigidbody::StaticType() {
    // Velocity is listed as a property so that writes through reflection also pass the check in
    // SetVelocity.
    static const TypeInfo t = DefineType<Rigidbody, Behaviour>(
        "Rigidbody",
        {Field("mass", &Rigidbody::mass), Field("drag", &Rigidbody::drag),
         Field("gravityScale", &Rigidbody::gravityScale), Field("useGravity", &Rigidbody::useGravity),
         Field("isKinematic", &Rigidbody::isKinematic), Field("freezeRotation", &Rigidbody::freezeRotation),
         Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity)});
    return t;
}

Vector3 Rigidbody::velocity() const {
    // Once a body exists its velocity is the one that counts, since the step changes it and
    // velocity_ may lag behind.
    if (body_) {
        b2Vec2 v = body_->GetLinearVelocity();
        return {v.x, v.y, 0};
    }
    return {velocity_.x, velocity_.y, 0};
}

void Rigidbody::SetVelocity(Vector3 v) {
    if (!Finite(v)) {
        // The log is reached through the world, so an unattached component drops the value
        // silently.
        if (IsAttached())
            world().log.Error("Rigidbody \"" + gameObject().name + "\": velocity is not a finite number, ignored");
        return;
    }
    velocity_ = {v.x, v.y};
    if (body_) body_->SetLinearVelocity({v.x, v.y});
}

void Rigidbody::AddForce(Vector3 force) {
    if (!Finite(force)) {
        if (IsAttached())
            world().log.Error("Rigidbody \"" + gameObject().name + "\": force is not a finite number, ignored");
        return;
    }
    // Calls add up: (3, 0) and then (0, 2) leave (3, 2).
    force_ = force_ + Vector2{force.x, force.y};
}

void Rigidbody::MovePosition(Vector3 position) {
    if (!Finite(position)) {
        if (IsAttached())
            world().log.Error("Rigidbody \"" + gameObject().name + "\": position is not a finite number, ignored");
        return;
    }
    // A later call replaces the target. The separate flag is needed because (0, 0) is a valid
    // place to go.
    moveTarget_ = {position.x, position.y};
    hasMoveTarget_ = true;
}

void Rigidbody::Awake() { world().physics().Add(*this); }
void Rigidbody::OnDestroy() { world().physics().Remove(*this); }

}  // namespace kestrune
