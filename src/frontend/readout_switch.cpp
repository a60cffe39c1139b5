// Showing the readouts.
#include "frontend/readout_switch.h"

#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/world.h"
#include "state/settings_keys.h"

namespace kestrune {

// Shows or hides two readouts every frame, each a label with a plate. The frame-rate one follows a
// saved preference, and the other follows a flag that F3 flips. The key is read before the states
// are applied, so a press shows in the same frame.
const TypeInfo& ReadoutSwitch::StaticType() {
    static const TypeInfo t = DefineType<ReadoutSwitch, Behaviour>(
        "ReadoutSwitch",
        {KESTRUNE_FIELD(ReadoutSwitch, fpsReadout), KESTRUNE_FIELD(ReadoutSwitch, resolutionReadout),
         KESTRUNE_FIELD(ReadoutSwitch, fpsPlate), KESTRUNE_FIELD(ReadoutSwitch, resolutionPlate),
         KESTRUNE_FIELD(ReadoutSwitch, resolutionShown)},
        {});
    return t;
}

void ReadoutSwitch::Update() {
    World& w = world();
    if (w.input.GetKeyDown(KeyCode::F3)) resolutionShown = !resolutionShown;
    // Only the labels hide: their components go on measuring.
    auto show = [](const Ref<GameObject>& o, const Ref<Image>& plate, bool on) {
        // An unset object, or one without a Text, is passed over, and the plate is still switched.
        if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->SetEnabled(on);
        if (plate) plate->SetEnabled(on);
    };
    // Read every frame, so a changed setting needs no notification.
    show(fpsReadout, fpsPlate, w.prefs.GetInt(pref::kShowFPS) != 0);
    show(resolutionReadout, resolutionPlate, resolutionShown);
}

}  // namespace kestrune
