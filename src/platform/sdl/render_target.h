// An offscreen framebuffer: a colour buffer and optionally a depth buffer, either textures that
// later passes sample (samples == 0) or a multisampled colour renderbuffer resolved into such a
// target with Resolve, beside a multisampled depth texture (GL_TEXTURE_2D_MULTISAMPLE). Recreated only when its size, format or sample count changes.
// Depends on libepoxy and a current OpenGL context.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace kestrune {

struct RenderTargetDesc {
    int width = 0, height = 0;
    GLenum colorFormat = GL_RGBA8;  // 0: no colour buffer (a depth-only target)
    bool depth = false;
    int samples = 0;
    friend bool operator==(const RenderTargetDesc&, const RenderTargetDesc&) = default;
};

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget() { Destroy(); }
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Keeps the current buffers when `desc` is what they already are.
    bool Ensure(const RenderTargetDesc& desc, std::string& error);
    void Destroy();

    void Bind() const;  // as the draw target, with the viewport over all of it
    // Copies colour into `target`, resolving samples; both the same size. Depth stays here: the
    // effects read its samples directly.
    void Resolve(const RenderTarget& target) const;

    GLuint framebuffer() const { return fbo_; }
    GLuint colorTexture() const { return colorTex_; }
    GLuint depthTexture() const { return depthTex_; }
    const RenderTargetDesc& desc() const { return desc_; }
    int width() const { return desc_.width; }
    int height() const { return desc_.height; }
    bool valid() const { return fbo_ != 0; }

private:
    RenderTargetDesc desc_;
    GLuint fbo_ = 0, colorTex_ = 0, depthTex_ = 0, colorRb_ = 0;
};

// Binds `texture` to texture unit `unit` (GL_TEXTURE0 + unit) as `target`.
void BindTexture(int unit, GLuint texture, GLenum target = GL_TEXTURE_2D);

}  // namespace kestrune
