// The base of the glowing effects.
#include "platform/effect_emitter.h"

#include "platform/reflect.h"

namespace kestrune {

// Supplies the emitter base's type record and splits quads into triangles.
const TypeInfo& EffectEmitter::StaticType() {
    static const TypeInfo t = DefineType<EffectEmitter, Behaviour>("EffectEmitter", {});
    return t;
}

void AppendQuad(std::vector<EffectVertex>& out, const Vector3 (&p)[4], const Vector2 (&uv)[4], Color color,
                EffectShape shape) {
    // Corners 0 and 2 form the shared diagonal, giving six vertices per quad.
    for (int i : {0, 1, 2, 0, 2, 3}) out.push_back({p[i], color, uv[i], shape});
}

}  // namespace kestrune
