// Swept ribbon sampling.
#include "platform/ribbon_trail.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Fast start, soft landing: a blade's swing.
float EaseOut(float t) {
    // The clamp holds the result at 1 once the time is over. Halfway in time the curve has already
    // covered 1 - 0.5 cubed = 0.875 of the way.
    t = Mathf::Clamp01(t);
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

}  // namespace

const TypeInfo& RibbonTrail::StaticType() {
    static const TypeInfo t = DefineType<RibbonTrail, EffectEmitter>(
        "RibbonTrail", {Field("center", &RibbonTrail::center), Field("radius", &RibbonTrail::radius),
                        Field("width", &RibbonTrail::width), Field("arcFrom", &RibbonTrail::arcFrom),
                        Field("arcTo", &RibbonTrail::arcTo), Field("sweepTime", &RibbonTrail::sweepTime),
                        Field("trailDelay", &RibbonTrail::trailDelay), Field("tailTime", &RibbonTrail::tailTime),
                        Field("life", &RibbonTrail::life), Field("segments", &RibbonTrail::segments),
                        Field("coreColor", &RibbonTrail::coreColor), Field("color", &RibbonTrail::color),
                        Field("age", &RibbonTrail::age)});
    return t;
}

// Without a sweep time the head stands at the end of the arc from the start, which also avoids a
// division by zero.
float RibbonTrail::HeadAt(float s) const { return sweepTime > 0 ? EaseOut(s / sweepTime) : 1.0f; }

float RibbonTrail::TailAt(float s) const {
    if (s <= trailDelay) return 0;
    // The tail moves evenly, unlike the head. With the default delay of 0.06 and tail time of 0.3,
    // an age of 0.21 puts it at 0.5.
    return tailTime > 0 ? Mathf::Clamp01((s - trailDelay) / tailTime) : 1.0f;
}

float RibbonTrail::OpacityAt(float s) const {
    if (s >= life || life <= 0) return 0;
    // Taking the smaller value keeps the divisor below positive: past this point s lies between
    // fadeFrom and life. With the defaults, an age of 0.28 gives t = 0.17 / 0.34 = 0.5 and an
    // opacity of 0.75.
    float fadeFrom = std::min(sweepTime, life);
    if (s <= fadeFrom) return 1;
    float t = (s - fadeFrom) / (life - fadeFrom);
    return 1 - t * t;
}

void RibbonTrail::Update() { age += world().time.deltaTime; }

void RibbonTrail::BuildGeometry(const EffectView&, std::vector<EffectVertex>& out) const {
    // The tail is held at or behind the head, so the span between them cannot turn negative.
    float head = HeadAt(age), tail = std::min(TailAt(age), head), opacity = OpacityAt(age);
    // Nothing is emitted when the ribbon has faded or the tail has caught up; the segment test
    // also guards the division by segments.
    if (opacity <= 0 || head - tail <= 1e-4f || segments < 1) return;
    Matrix4 m = transform().LocalToWorld();
    auto point = [&](float s, float r) {
        float a = (arcFrom + (arcTo - arcFrom) * s) * kDeg2Rad;
        return m.MultiplyPoint(center + Vector3{0, std::sin(a), std::cos(a)} * r);
    };
    Vector3 prevOuter, prevInner;
    Color prevColor;
    for (int k = 0; k <= segments; ++k) {
        float u = float(k) / float(segments);  // 0 at the tail, 1 at the head
        float s = tail + (head - tail) * u;
        // The thickness grows from 0 at the tail to the full width at the head. The limit at
        // radius 0 below stops a width larger than the radius from crossing the centre.
        float thick = width * std::pow(u, 0.6f);
        Vector3 outer = point(s, radius), inner = point(s, std::max(0.0f, radius - thick));
        Color c = Lerp(color, coreColor, u * u);
        c.a *= opacity * (0.15f + 0.85f * u);
        // The first sample only fills the previous values. Each later one adds two triangles, so
        // 24 segments give 144 vertices.
        if (k > 0) {
            // The outer edge is the blade's edge: v 0 there, 1 on the inside.
            for (auto [p, v, col] : {std::tuple{prevOuter, 0.0f, prevColor}, std::tuple{outer, 0.0f, c},
                                     std::tuple{inner, 1.0f, c}, std::tuple{prevOuter, 0.0f, prevColor},
                                     std::tuple{inner, 1.0f, c}, std::tuple{prevInner, 1.0f, prevColor}})
                out.push_back({p, col, {0, v}, EffectShape::Band});
        }
        prevOuter = outer;
        prevInner = inner;
        prevColor = c;
    }
}

}  // namespace kestrune
