// The run's interface texts.
#include "frontend/localize_text.h"

#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace kestrune {

// Keeps one LocalizeText for the run: Awake registers the first and carries it across scene loads,
// and Instance returns it, or null without a current World.
const TypeInfo& LocalizeText::StaticType() {
    static const TypeInfo t = DefineType<LocalizeText, Behaviour>(
        "LocalizeText", {KESTRUNE_FIELD(LocalizeText, englishText), KESTRUNE_FIELD(LocalizeText, chinaText)}, {});
    return t;
}

LocalizeText* LocalizeText::Instance() {
    World* w = World::Current();
    return w ? w->GetInstance<LocalizeText>() : nullptr;
}

void LocalizeText::Awake() {
    if (LocalizeText* first = world().GetInstance<LocalizeText>(); first && first != this) {
        // Returning before SetInstance leaves the first copy registered.
        world().Destroy(&gameObject());
        return;
    }
    world().SetInstance(this);
    world().DontDestroyOnLoad(&gameObject());
}

}  // namespace kestrune
