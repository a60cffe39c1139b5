// Draws the scene's glowing effects (spark bursts, flashes, swept ribbons) over the drawn scene:
// their triangles are gathered on the CPU facing the camera, streamed into one buffer and drawn in
// two calls (alpha-blended, then additive) with the depth test on and depth writes off, so walls
// hide them and they never hide each other. Depends on graphics.h, effect_emitter.h and gl_shader.h.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "platform/effect_emitter.h"
#include "platform/sdl/gl_shader.h"

namespace kestrune {

class World;

class EffectRenderer {
public:
    EffectRenderer() = default;
    ~EffectRenderer();
    EffectRenderer(const EffectRenderer&) = delete;
    EffectRenderer& operator=(const EffectRenderer&) = delete;

    bool Init(std::string& error);
    // Into the bound framebuffer, whose depth holds the scene; returns the emitters drawn.
    int Draw(World& world, const Matrix4& viewProjection, const EffectView& view);

private:
    ShaderProgram program_;
    GLuint vao_ = 0, buffer_ = 0;
    size_t capacity_ = 0;  // vertices the buffer holds
    std::vector<const EffectEmitter*> emitters_;
    std::vector<EffectVertex> vertices_;
    std::vector<float> packed_;
};

}  // namespace kestrune
