// Button clicks, tint and reflection table. Depends on the object hierarchy (the target Image)
// and reflect.h.
#include "platform/button.h"

#include "platform/game_object.h"
#include "platform/reflect.h"

namespace kestrune {

// Clicks pass through one usability test before the handlers run, while the tint is derived from
// the current flags each time it is asked for, so no colour is stored that could go stale.
void Button::Click() {
    if (IsUsable()) onClick.Invoke();
}

// Not being interactable outranks being pressed. A button whose behaviour is disabled but still
// interactable shows normalColor, since OnDisable clears the pressed state.
Color Button::TintColor() const {
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

Image* Button::TargetImage() const {
    if (Image* target = targetGraphic.Get()) return target;
    return IsAttached() ? gameObject().GetComponent<Image>() : nullptr;
}

const TypeInfo& Button::StaticType() {
    static const TypeInfo t = DefineType<Button, Behaviour>(
        "Button",
        {Field("interactable", &Button::interactable),
         Property("pressed", &Button::pressed, static_cast<void (Button::*)(bool)>(nullptr)),
         Field("targetGraphic", &Button::targetGraphic), Field("normalColor", &Button::normalColor),
         Field("pressedColor", &Button::pressedColor), Field("disabledColor", &Button::disabledColor)},
        {Operation("Click", &Button::Click)});
    return t;
}

}  // namespace kestrune
