// A 0..1 slider (the volume controls): clamped, change handlers only on a real change, set by a
// pointer dragged along its width. On every change it lays out its children: "Fill" spans from
// the left edge to the value, "Handle" sits at the value (only their x anchors are touched).
// Depends on behaviour.h, rect_transform.h and ui_event.h.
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
