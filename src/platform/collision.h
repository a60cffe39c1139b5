// What a collision enter / exit notice tells a behaviour about the other side of a solid contact.
// The pointers are valid for the duration of the notice only. Depends on nothing but declarations.
#pragma once

namespace kestrune {

class Collider;
class GameObject;
class Rigidbody;

struct Collision {
    Collider* collider = nullptr;      // the other collider (never null)
    Rigidbody* rigidbody = nullptr;    // the other collider's body; null when it is static
    GameObject* gameObject = nullptr;  // the other body's object, or the other collider's when static
    Collider* thisCollider = nullptr;  // our collider in this contact (never null)
};

}  // namespace kestrune
