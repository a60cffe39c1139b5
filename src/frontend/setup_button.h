// SetupButton: remembers the button on its object when it starts. Depends on behaviour.h.
#pragma once

#include "platform/behaviour.h"
#include "platform/object.h"

namespace kestrune {

class Button;

class SetupButton : public Behaviour {
    KESTRUNE_COMPONENT(SetupButton)
public:
    Ref<Button> button;

    void Start() override;
};

}  // namespace kestrune
