// Slider value, the layout of its Fill and Handle children, and its reflection table.
// Depends on the object hierarchy, rect_transform.h and reflect.h.
#include "platform/slider.h"

#include <cmath>

#include "platform/game_object.h"
#include "platform/rect_transform.h"
#include "platform/reflect.h"

namespace kestrune {

void Slider::SetValue(float v) {
    float before = value_;
    SetValueWithoutNotify(v);
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    // A NaN from a bad drag or a bad template keeps the old value rather than poisoning it.
    if (std::isnan(v)) return;
    float clamped = Mathf::Clamp01(v);
    if (clamped == value_) return;
    value_ = clamped;
    LayOutChildren();
}

void Slider::LayOutChildren() {
    if (!IsAttached()) return;
    if (GameObject* fill = gameObject().FindChild("Fill"))
        if (auto* rt = fill->GetComponent<RectTransform>()) {
            rt->anchorMin.x = 0;
            rt->anchorMax.x = value_;
        }
    if (GameObject* handle = gameObject().FindChild("Handle"))
        if (auto* rt = handle->GetComponent<RectTransform>()) {
            rt->anchorMin.x = value_;
            rt->anchorMax.x = value_;
        }
}

const TypeInfo& Slider::StaticType() {
    static const TypeInfo t = DefineType<Slider, Behaviour>(
        "Slider", {Property("value", &Slider::value, &Slider::SetValue), Field("interactable", &Slider::interactable)});
    return t;
}

}  // namespace kestrune
