// EffectEmitter: a component that draws glowing, camera-facing geometry (sparks, flashes, swept
// ribbons) over the scene, unlit and without depth writes. Each frame the renderer asks every
// active emitter for its triangles in world space, seen from the rendering camera, and draws them
// all in one additive pass. Depends on behaviour.h and math.h.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"

namespace kestrune {

// How a vertex's uv shapes the glow: a soft band across v (streaks, ribbons: 1 at v = 0, 0 at
// |v| = 1), a soft disc (1 at the centre, 0 at |uv| = 1), or a ring near |uv| = 0.8.
enum class EffectShape { Band = 0, Disc = 1, Ring = 2 };

struct EffectVertex {
    Vector3 position;  // world
    Color color;       // rgb added times alpha
    Vector2 uv;
    EffectShape shape = EffectShape::Band;
};

// The camera the geometry faces: its world position and its right and up axes.
struct EffectView {
    Vector3 eye;
    Vector3 right{1, 0, 0};
    Vector3 up{0, 1, 0};
};

class EffectEmitter : public Behaviour {
public:
    static const TypeInfo& StaticType();
    // Appends triangles (three vertices each) for the effect's look now; nothing once it has faded.
    virtual void BuildGeometry(const EffectView& view, std::vector<EffectVertex>& out) const = 0;
    // Added onto the scene (sparks, flashes); otherwise blended over it by alpha, which keeps a
    // pale ribbon visible against a bright sky. Blended effects are drawn first.
    virtual bool additive() const { return true; }
};

// Two triangles for the quad a, b, c, d (in order around it) with the uvs given per corner.
void AppendQuad(std::vector<EffectVertex>& out, const Vector3 (&corners)[4], const Vector2 (&uvs)[4], Color color,
                EffectShape shape);

}  // namespace kestrune
