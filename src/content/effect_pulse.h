// EffectPulse: the life of a spawned effect (hit spark, slash) drawn by scaling its first child:
// a quick swell, a hold, then a shrink to nothing by the end of its second. The fighters destroy
// the effect object after one second; the pulse only animates it. Depends on behaviour.h.
#pragma once

#include "platform/behaviour.h"

namespace kestrune {

class EffectPulse : public Behaviour {
    KESTRUNE_COMPONENT(EffectPulse)
public:
    float grow = 0.08f;     // seconds to full size
    float shrinkFrom = 0.35f;  // seconds after which it shrinks
    float life = 1.0f;      // seconds until it has shrunk away
    float age = 0;

    // The first child's scale factor at `seconds` of age.
    float ScaleAt(float seconds) const;
    void Update() override;
};

}  // namespace kestrune
