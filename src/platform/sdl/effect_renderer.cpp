// The effect pass: alpha-blended ribbons, then additive sparks.
#include "platform/sdl/effect_renderer.h"

#include "platform/graphics.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Position, colour, uv and shape: 10 floats, or 40 bytes. The sizes in Init, the packing order in
// Draw and the shader's locations must all change together with this.
constexpr int kFloatsPerVertex = 3 + 4 + 2 + 1;

// The shape number travels as a float, and adding 0.5 before the cut to int keeps a slightly low
// value from landing on the shape below. It is flat because a blend of two shape numbers would
// mean nothing.
const char* const kEffectVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
layout(location = 3) in float aShape;
uniform mat4 uViewProjection;
out vec4 vColor;
out vec2 vUv;
flat out int vShape;
void main() {
    vColor = aColor;
    vUv = aUv;
    vShape = int(aShape + 0.5);
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Shape 0 fades with v, from full at 0 to nothing at 1 or -1. Shape 1 is a disc with a squared
// falloff: halfway out, the glow is 0.25. Other values give a ring, brightest at radius 0.8 and
// gone at 0.6 and 1.0, so radius 0.7 gives 0.5. The glow scales only alpha, which both blend modes
// multiply into the colour.
const char* const kEffectFragment = R"(
in vec4 vColor;
in vec2 vUv;
flat in int vShape;
out vec4 fragColor;
void main() {
    float glow;
    if (vShape == 0) {
        glow = clamp(1.0 - vUv.y * vUv.y, 0.0, 1.0);
    } else if (vShape == 1) {
        float d = clamp(1.0 - length(vUv), 0.0, 1.0);
        glow = d * d;
    } else {
        glow = clamp(1.0 - abs(length(vUv) - 0.8) / 0.2, 0.0, 1.0);
    }
    fragColor = vec4(vColor.rgb, vColor.a * glow);
}
)";

}  // namespace

EffectRenderer::~EffectRenderer() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
}

bool EffectRenderer::Init(std::string& error) {
    if (!program_.Build("effect", kEffectVertex, kEffectFragment, "", error)) return false;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    const int sizes[4] = {3, 4, 2, 1};
    // Counts floats, not bytes: the four attributes start at 0, 3, 7 and 9.
    size_t offset = 0;
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
        offset += size_t(sizes[a]);
    }
    glBindVertexArray(0);
    return true;
}

int EffectRenderer::Draw(World& world, const Matrix4& viewProjection, const EffectView& view) {
    world.graphics().CollectEffects(emitters_);
    if (emitters_.empty()) return 0;
    // Blended ones first, then the additive ones over them.
    vertices_.clear();
    for (const EffectEmitter* e : emitters_)
        if (!e->additive()) e->BuildGeometry(view, vertices_);
    // Marks where the additive vertices begin, so one upload serves both draws. With 600 blended
    // vertices out of 900, the first call draws 0 to 599 and the second draws 300 starting at 600.
    const size_t blended = vertices_.size();
    for (const EffectEmitter* e : emitters_)
        if (e->additive()) e->BuildGeometry(view, vertices_);
    if (vertices_.empty()) return 0;
    packed_.clear();
    packed_.reserve(vertices_.size() * kFloatsPerVertex);
    for (const EffectVertex& v : vertices_)
        packed_.insert(packed_.end(), {v.position.x, v.position.y, v.position.z, v.color.r, v.color.g, v.color.b,
                                       v.color.a, v.uv.x, v.uv.y, float(int(v.shape))});
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // Grows to twice the need so that a slowly rising count does not reallocate each frame: 500
    // vertices in a new buffer reserve room for 1000. The null data only reserves storage; the
    // glBufferSubData below fills the part in use.
    if (vertices_.size() > capacity_) {
        capacity_ = vertices_.size() * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_ * kFloatsPerVertex * sizeof(float)), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(packed_.size() * sizeof(float)), packed_.data());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    program_.Use();
    program_.Set("uViewProjection", viewProjection);
    if (blended > 0) {
        // The alpha factors, zero and one, leave the target's own alpha as it was; only colour
        // changes. The additive call below does the same.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(blended));
    }
    if (vertices_.size() > blended) {
        // The destination factor of one adds light without dimming what lies behind, so the order
        // of the additive triangles does not affect the sum.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        glDrawArrays(GL_TRIANGLES, GLint(blended), GLsizei(vertices_.size() - blended));
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Culling is left on and depth writes restored, whatever they were before the call.
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
    // Counts the collected emitters, including any that added no triangles this time.
    return int(emitters_.size());
}

}  // namespace kestrune
