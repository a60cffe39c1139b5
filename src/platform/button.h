// A clickable element: click handlers that the game replaces freely, a usable flag
// (`interactable`) and the state the window build draws from: `pressed` while a pointer that went
// down on it is still down, and the tint colour it multiplies into its target Image.
// Depends on behaviour.h, image.h and ui_event.h; the event system drives the pressed state.
#pragma once

#include "platform/behaviour.h"
#include "platform/image.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/ui_event.h"

namespace kestrune {

class Button : public Behaviour {
    KESTRUNE_COMPONENT(Button)
public:
    bool interactable = true;
    EventHandlers<> onClick;
    Ref<Image> targetGraphic;  // the Image the tint applies to; the one on this object when left empty
    Color normalColor = Color::White();
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};

    // Interactable, enabled and active in the hierarchy: what a click needs.
    bool IsUsable() const { return interactable && isActiveAndEnabled(); }
    // Runs the click handlers when usable; does nothing otherwise.
    void Click();
    bool pressed() const { return pressed_; }
    // The colour the renderer multiplies into the target Image's colour.
    Color TintColor() const;
    Image* TargetImage() const;

    void OnDisable() override { pressed_ = false; }

private:
    friend class EventSystem;
    bool pressed_ = false;
};

}  // namespace kestrune
