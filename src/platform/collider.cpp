// Collider and BoxCollider: reflection tables and registration with the World's Physics.
#include "platform/collider.h"

#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace kestrune {

// Describes the colliders for reflection, with BoxCollider's table naming Collider as its base,
// and ties a box's place in the World's Physics to its Awake and OnDestroy.
const TypeInfo& Collider::StaticType() {
    static const TypeInfo t = DefineType<Collider, Behaviour>(
        "Collider", {Field("isTrigger", &Collider::isTrigger), Field("friction", &Collider::friction)});
    return t;
}

const TypeInfo& BoxCollider::StaticType() {
    static const TypeInfo t = DefineType<BoxCollider, Collider>(
        "BoxCollider", {Field("center", &BoxCollider::center), Field("size", &BoxCollider::size)});
    return t;
}

// Neither enabling nor disabling is handled here, so switching a box off does not by itself call
// Remove.
void BoxCollider::Awake() { world().physics().Add(*this); }
void BoxCollider::OnDestroy() { world().physics().Remove(*this); }

}  // namespace kestrune
