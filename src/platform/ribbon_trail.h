// RibbonTrail: a glowing ribbon left by a point sweeping along an arc, for blade swings. The arc
// lies in its object's local y-z plane around `center` (angle 0 along +z, 90 along +y); the head
// runs from `arcFrom` to `arcTo` in `sweepTime`, the tail follows `trailDelay` later and slower,
// so the whole swing shows for a moment and then drains away while it fades by `life`. The ribbon
// is thickest at the head, bright on its outer edge and follows its object's transform (mirrors
// included). Depends on effect_emitter.h.
#pragma once

#include <vector>

#include "platform/effect_emitter.h"

namespace kestrune {

class RibbonTrail : public EffectEmitter {
    KESTRUNE_COMPONENT(RibbonTrail)
public:
    Vector3 center;
    float radius = 0.75f;
    float width = 0.3f;                // from the outer edge inwards, at the head
    float arcFrom = 110, arcTo = -60;  // degrees
    float sweepTime = 0.11f;
    float trailDelay = 0.06f, tailTime = 0.3f;  // when the tail starts and how long it takes
    float life = 0.45f;                         // faded out by then
    int segments = 24;
    Color coreColor{1, 1, 1, 1};
    Color color{0.4f, 0.7f, 1, 1};
    float age = 0;

    // The head and tail as fractions of the arc (0 at arcFrom, 1 at arcTo) at `seconds` of age.
    float HeadAt(float seconds) const;
    float TailAt(float seconds) const;
    // The whole ribbon's opacity at `seconds` of age.
    float OpacityAt(float seconds) const;

    void Update() override;
    void BuildGeometry(const EffectView& view, std::vector<EffectVertex>& out) const override;
    bool additive() const override { return false; }
};

}  // namespace kestrune
