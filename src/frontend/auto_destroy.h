// AutoDestroy: removes its object one second of game time after the object is first enabled, for
// short-lived objects such as the fight's effect sound objects. Depends on behaviour.h.
#pragma once

#include "platform/behaviour.h"

namespace kestrune {

class AutoDestroy : public Behaviour {
    KESTRUNE_COMPONENT(AutoDestroy)
public:
    static constexpr float kLifetime = 1;  // seconds

    void Start() override;
};

}  // namespace kestrune
