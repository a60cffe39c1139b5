// Remembering the object's button.
#include "frontend/setup_button.h"

#include "platform/button.h"
#include "platform/reflect.h"

namespace kestrune {

// Looks up the Button on its own object at start and keeps the result, replacing whatever `button`
// held before.
const TypeInfo& SetupButton::StaticType() {
    static const TypeInfo t =
        DefineType<SetupButton, Behaviour>("SetupButton", {KESTRUNE_FIELD(SetupButton, button)}, {});
    return t;
}

void SetupButton::Start() { button = GetComponent<Button>(); }

}  // namespace kestrune
