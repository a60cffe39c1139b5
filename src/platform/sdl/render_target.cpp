// Offscreen framebuffers.
#include "platform/sdl/render_target.h"

namespace kestrune {

namespace {

// Builds framebuffers from a description and keeps them until a different description is asked
// for. Ensure is the centre: it drops the old buffers, attaches either sampled textures or
// multisampled storage, and checks that the result is complete. The stored description doubles as
// the key for reuse, so it is set and cleared together with the GL names. A failure ends in
// Destroy, which leaves an empty target that the next Ensure tries to build again. Ensure and
// Resolve finish with the default framebuffer bound, so a caller has to Bind before it draws.
GLenum PixelFormat(GLenum internal) {
    switch (internal) {
        case GL_R8:
        case GL_R16F: return GL_RED;
        case GL_RG8:
        case GL_RG16F: return GL_RG;
        default: return GL_RGBA;
    }
}

// Allocates storage without filling it, so the contents are undefined until a pass clears or draws
// it. Only level 0 exists: with GL's default minifying filter, which expects mipmaps, the texture
// would be incomplete and could not be sampled. Clamping keeps taps beyond an edge from wrapping
// round to the opposite side.
GLuint MakeTexture(int w, int h, GLenum internal, GLenum format, GLenum type) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Although no pixels are passed, GL still checks that format and type suit the internal
    // format; a depth format paired with GL_RED, for instance, is an error and allocates nothing.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), w, h, 0, format, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tex;
}

const char* StatusText(GLenum status) {
    switch (status) {
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "incomplete attachment";
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "missing attachment";
        case GL_FRAMEBUFFER_UNSUPPORTED: return "unsupported format combination";
        case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "incomplete multisample";
        default: return "incomplete";
    }
}

}  // namespace

// Leaves `unit` active, so a later plain glBindTexture or glTexParameteri acts on that unit.
void BindTexture(int unit, GLuint texture, GLenum target) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(target, texture);
}

bool RenderTarget::Ensure(const RenderTargetDesc& desc, std::string& error) {
    // The fbo_ test matters as well as the comparison: an empty target holds a default
    // description, and a request equal to it must still be built.
    if (fbo_ && desc == desc_) return true;
    Destroy();
    // The old buffers are already gone here, so a refused size leaves the target invalid rather
    // than at its former size.
    if (desc.width <= 0 || desc.height <= 0) {
        error = "render target of " + std::to_string(desc.width) + " x " + std::to_string(desc.height) + " pixels";
        return false;
    }
    desc_ = desc;
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (desc.samples > 0) {
        if (desc.colorFormat) {
            glGenRenderbuffers(1, &colorRb_);
            glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, desc.samples, desc.colorFormat, desc.width, desc.height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
        }
        if (desc.depth) {
            // A texture, so the effects that read depth take its first sample instead of a resolve.
            glGenTextures(1, &depthTex_);
            glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, depthTex_);
            // The last argument asks for fixed sample locations, which GL requires of a
            // multisampled texture that shares a framebuffer with a renderbuffer. The sample count
            // has to match the colour buffer's too, or the framebuffer is incomplete.
            glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, desc.samples, GL_DEPTH_COMPONENT24, desc.width,
                                    desc.height, GL_TRUE);
            glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D_MULTISAMPLE, depthTex_, 0);
        }
    } else {
        if (desc.colorFormat) {
            bool isFloat =
                desc.colorFormat == GL_RGBA16F || desc.colorFormat == GL_R16F || desc.colorFormat == GL_RG16F;
            colorTex_ = MakeTexture(desc.width, desc.height, desc.colorFormat, PixelFormat(desc.colorFormat),
                                    isFloat ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
        }
        if (desc.depth) {
            // MakeTexture returns with the new texture still bound, which is what lets the two
            // filter calls below reach it.
            depthTex_ = MakeTexture(desc.width, desc.height, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
            // The effects read depth point by point (the shadow map is read through a sampler of its own).
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTex_, 0);
        }
    }
    if (!desc.colorFormat) {
        // Without a colour attachment the default draw and read buffers would name an image that
        // is not there, which can make the framebuffer incomplete. The setting belongs to the
        // bound framebuffer, so it is made once, before the status check.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "render target " + std::to_string(desc.width) + " x " + std::to_string(desc.height) + " with " +
                std::to_string(desc.samples) + " samples: " + StatusText(status);
        Destroy();
        return false;
    }
    return true;
}

// Zeroing the names makes a second call do nothing, as happens when the destructor follows a
// failed Ensure. If there are buffers to delete, their GL context must still be current.
void RenderTarget::Destroy() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorTex_) glDeleteTextures(1, &colorTex_);
    if (depthTex_) glDeleteTextures(1, &depthTex_);
    if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
    fbo_ = colorTex_ = depthTex_ = colorRb_ = 0;
    desc_ = {};
}

// The viewport is context state, not part of the framebuffer: whoever binds another target next
// has to set its own.
void RenderTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, desc_.width, desc_.height);
}

// Does nothing if either side is depth-only.
void RenderTarget::Resolve(const RenderTarget& target) const {
    if (!desc_.colorFormat || !target.desc_.colorFormat) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.fbo_);
    // GL refuses a blit from a multisampled source whose rectangles differ in size, so resolving
    // cannot also scale.
    glBlitFramebuffer(0, 0, desc_.width, desc_.height, 0, 0, target.desc_.width, target.desc_.height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace kestrune
