// ThrowWeapon: a weapon a fighter has thrown. It spins about its own x axis and flies in a straight
// line, moved by its position on every fixed step, and vanishes one second after it started unless
// the other fighter's trigger notice destroyed it first (that notice also plays the reaction, with
// the record the thrower's attacks last wrote). Depends on behaviour.h.
#pragma once

#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/type_info.h"

namespace kestrune {

class Transform;

// Which fighter component threw it: it decides the sense of the spin online.
enum class Owner { Player, Enemy };
// Type1: level flight; Type2: slanted downward flight.
enum class TypeMovement { Type1, Type2 };

const EnumInfo& ReflectEnum(Owner);
const EnumInfo& ReflectEnum(TypeMovement);

class ThrowWeapon : public Behaviour {
    KESTRUNE_COMPONENT(ThrowWeapon)
public:
    // The Type2 path's direction: about 17.75 degrees below the horizontal.
    static constexpr float kSlantForward = 0.95241296f;
    static constexpr float kSlantDown = -0.3048106f;
    static constexpr float kLifetime = 1.0f;

    float speedRotate = 50;  // degrees per second
    float speedMove = 5;     // units per second
    int direction = 1;       // +1 flies toward +x, -1 toward -x
    Owner owner = Owner::Player;
    TypeMovement typeMovement = TypeMovement::Type1;
    Ref<Transform> myTransfrom;

    void Start() override;
    void FixedUpdate() override;

    // +1 when the spin is positive for this owner, direction and mode.
    static int SpinSign(Owner owner, int direction, bool online);
};

}  // namespace kestrune
