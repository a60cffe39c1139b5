// A slider from 0 to 1 (the volume controls): the value is clamped, the change handlers run only
// when it really changes, and a pointer dragged along the slider's width sets it. The slider
// lays out its own children whenever its value changes: a child Image "Fill" spans from the
// left edge to the value, a child "Handle" sits at the value (only their x anchors are touched).
// Depends on behaviour.h and ui_event.h.
#pragma once

#include "platform/behaviour.h"
#include "platform/ui_event.h"

namespace kestrune {

class Slider : public Behaviour {
    KESTRUNE_COMPONENT(Slider)
public:
    bool interactable = true;
    EventHandlers<float> onValueChanged;

    float value() const { return value_; }
    // Clamps to 0..1, lays out the children and, when the value changed, runs the handlers.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    bool IsUsable() const { return interactable && isActiveAndEnabled(); }

    void Awake() override { LayOutChildren(); }

private:
    void LayOutChildren();
    float value_ = 0;
};

}  // namespace kestrune
