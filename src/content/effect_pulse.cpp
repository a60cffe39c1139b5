// Scale curve of spawned effects.
#include "content/effect_pulse.h"

#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace kestrune {

// Animates an effect by adding the frame time to its age and setting its first child's scale from
// that age.
const TypeInfo& EffectPulse::StaticType() {
    static const TypeInfo t = DefineType<EffectPulse, Behaviour>(
        "EffectPulse", {Field("grow", &EffectPulse::grow), Field("shrinkFrom", &EffectPulse::shrinkFrom),
                        Field("life", &EffectPulse::life), Field("age", &EffectPulse::age)});
    return t;
}

// With the defaults, age 0 gives 0.3, 0.04 gives 0.65, 0.675 gives 0.5 and 1 or later gives 0. The
// guards avoid dividing by a zero grow or shrink time.
float EffectPulse::ScaleAt(float s) const {
    if (s < grow) return 0.3f + 0.7f * (grow > 0 ? s / grow : 1.0f);
    if (s < shrinkFrom || life <= shrinkFrom) return 1.0f;
    return Mathf::Clamp01(1.0f - (s - shrinkFrom) / (life - shrinkFrom));
}

void EffectPulse::Update() {
    age += world().time.deltaTime;
    GameObject& self = gameObject();
    if (self.childCount() == 0) return;
    float k = ScaleAt(age);
    self.GetChild(0)->transform().localScale = {k, k, k};
}

}  // namespace kestrune
