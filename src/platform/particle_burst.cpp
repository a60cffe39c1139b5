// Spark burst simulation and its streaks, flash and ring.
#include "platform/particle_burst.h"

#include <cmath>

#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Simulates a burst of sparks and turns it into camera-facing quads. Start fixes the origin and
// fills the spark list, Update ages and moves the sparks through Advance, and BuildGeometry only
// reads the result. Spark positions are relative to the stored origin, so a burst stays put if its
// object moves later. The flash and ring keep no state of their own: size and opacity follow from
// the burst's age.
Color Faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// 0 -> 1 quickly, then back to 0 at t = 1.
float SwellAndFade(float t) {
    // Peaks at t = 0.2: t = 0.1 gives 0.5 on the way up, t = 0.6 gives 0.5 on the way down.
    if (t <= 0 || t >= 1) return 0;
    return t < 0.2f ? t / 0.2f : 1.0f - (t - 0.2f) / 0.8f;
}

}  // namespace

const TypeInfo& ParticleBurst::StaticType() {
    static const TypeInfo t = DefineType<ParticleBurst, EffectEmitter>(
        "ParticleBurst",
        {Field("count", &ParticleBurst::count), Field("speedMin", &ParticleBurst::speedMin),
         Field("speedMax", &ParticleBurst::speedMax), Field("lifeMin", &ParticleBurst::lifeMin),
         Field("lifeMax", &ParticleBurst::lifeMax), Field("drag", &ParticleBurst::drag),
         Field("gravity", &ParticleBurst::gravity), Field("width", &ParticleBurst::width),
         Field("stretch", &ParticleBurst::stretch), Field("hotColor", &ParticleBurst::hotColor),
         Field("color", &ParticleBurst::color), Field("flashSize", &ParticleBurst::flashSize),
         Field("flashLife", &ParticleBurst::flashLife), Field("ringSize", &ParticleBurst::ringSize),
         Field("ringLife", &ParticleBurst::ringLife), Field("seed", &ParticleBurst::seed),
         Field("age", &ParticleBurst::age),
         Property("liveCount", &ParticleBurst::liveCount, static_cast<void (ParticleBurst::*)(int)>(nullptr))});
    return t;
}

int ParticleBurst::liveCount() const {
    int n = 0;
    for (const Spark& s : sparks_) n += s.age < s.life ? 1 : 0;
    return n;
}

void ParticleBurst::Start() {
    origin_ = transform().position();
    Random random(uint64_t(uint32_t(seed)) * 0x9E3779B97F4A7C15ull + uint64_t(world().time.frameCount));
    sparks_.assign(size_t(count > 0 ? count : 0), Spark{});
    for (Spark& s : sparks_) {
        // A uniform direction on the sphere, a little flattened toward the camera plane.
        float z = random.Range(-1.0f, 1.0f), a = random.Range(0.0f, 2 * kPi);
        // A uniform z with this radius spreads points evenly over the sphere; max keeps rounding
        // from passing sqrt a negative number.
        float r = std::sqrt(std::max(0.0f, 1 - z * z));
        Vector3 dir{r * std::cos(a), r * std::sin(a), z * 0.5f};
        s.velocity = dir.Normalized() * random.Range(speedMin, speedMax);
        s.life = random.Range(lifeMin, lifeMax);
        s.position = s.velocity * random.Range(0.0f, 0.02f);
    }
}

void ParticleBurst::Update() { Advance(world().time.deltaTime); }

void ParticleBurst::Advance(float dt) {
    age += dt;
    // Clamped so a long frame stops a spark instead of reversing it: drag 7 with dt 0.2 would give
    // -0.4.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (Spark& s : sparks_) {
        // Expired sparks stay in the list, frozen; BuildGeometry skips them by the same test,
        // which also keeps its division by life away from zero.
        if (s.age >= s.life) continue;
        s.age += dt;
        s.velocity = s.velocity * keep;
        s.velocity.y += gravity * dt;
        s.position += s.velocity * dt;
    }
}

void ParticleBurst::BuildGeometry(const EffectView& view, std::vector<EffectVertex>& out) const {
    for (const Spark& s : sparks_) {
        if (s.age >= s.life) continue;
        float t = s.age / s.life;
        Vector3 head = origin_ + s.position;
        Vector3 tail = head - s.velocity * stretch;
        Vector3 along = head - tail;
        Vector3 toEye = view.eye - head;
        Vector3 side = Cross(along, toEye);
        // The cross product vanishes when a spark is at rest or flies straight along the line to
        // the eye; normalizing it would give no usable direction.
        if (side.Magnitude() < 1e-6f) side = view.right;
        side = side.Normalized() * (width * (1.0f - 0.6f * t));
        // The colour reaches its cool end at t = 0.625, while opacity falls slowly at first: 0.75
        // at half life.
        Color c = Faded(Lerp(hotColor, color, std::min(1.0f, t * 1.6f)), 1.0f - t * t);
        const Vector3 q[4] = {tail - side, head - side, head + side, tail + side};
        const Vector2 uv[4] = {{0, -1}, {0, -1}, {0, 1}, {0, 1}};
        AppendQuad(out, q, uv, c, EffectShape::Band);
    }
    auto billboard = [&](float size, Color c, EffectShape shape) {
        Vector3 r = view.right * size, u = view.up * size;
        const Vector3 q[4] = {origin_ - r - u, origin_ + r - u, origin_ + r + u, origin_ - r + u};
        const Vector2 uv[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        AppendQuad(out, q, uv, c, shape);
    };
    if (float f = SwellAndFade(flashLife > 0 ? age / flashLife : 1); f > 0)
        billboard(flashSize * (0.6f + 0.4f * f), Faded(hotColor, f), EffectShape::Disc);
    // Opacity falls as the ring widens: halfway through, f is 0.5 and the size is 65% of ringSize.
    if (float f = ringLife > 0 && age < ringLife ? 1.0f - age / ringLife : 0; f > 0)
        billboard(ringSize * (0.3f + 0.7f * (1 - f)), Faded(color, f), EffectShape::Ring);
}

}  // namespace kestrune
