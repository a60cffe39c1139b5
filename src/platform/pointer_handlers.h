// Pointer-down and pointer-up handlers of an element (the on-screen arrows): down when a pointer
// goes down on the element, up when that same pointer is released, wherever it is by then.
// Depends on behaviour.h and ui_event.h; the event system invokes them.
#pragma once

#include "platform/behaviour.h"
#include "platform/ui_event.h"

namespace kestrune {

class PointerHandlers : public Behaviour {
    KESTRUNE_COMPONENT(PointerHandlers)
public:
    EventHandlers<> onPointerDown;
    EventHandlers<> onPointerUp;
};

}  // namespace kestrune
