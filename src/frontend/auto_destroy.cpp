// The self-removing object.
#include "frontend/auto_destroy.h"

#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace kestrune {

// Schedules its own object's removal from Start, so the delay runs from then and needs no Update.
const TypeInfo& AutoDestroy::StaticType() {
    static const TypeInfo t = DefineType<AutoDestroy, Behaviour>("AutoDestroy", {}, {});
    return t;
}

void AutoDestroy::Start() { world().Destroy(&gameObject(), kLifetime); }

}  // namespace kestrune
