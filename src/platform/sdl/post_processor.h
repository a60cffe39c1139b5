// The post-processing chain: from the scene's colour and depth textures it runs the passes the
// active profile turns on (ambient occlusion at half size and its blur; bloom's bright pass and
// blur at quarter size; depth of field's blurred copy at half size) and then one final pass that
// combines them with colour grading and vignette into the window, scaling the scene up to it.
// With no effect on it is not used at all. Depends on post_process_profile.h and render_target.h.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <string>

#include "platform/post_process_profile.h"
#include "platform/sdl/gl_shader.h"
#include "platform/sdl/render_target.h"

namespace kestrune {

class LogRelay;

struct PostInputs {
    GLuint color = 0, depth = 0;     // the scene, at sceneWidth x sceneHeight
    bool depthMultisampled = false;  // depth is a GL_TEXTURE_2D_MULTISAMPLE
    int sceneWidth = 0, sceneHeight = 0;
    Matrix4 projection;  // the camera's
    float nearClip = 0.3f, farClip = 1000;
};

class PostProcessor {
public:
    explicit PostProcessor(LogRelay& log) : log_(log) {}
    bool Init(std::string& error);

    // Draws the processed scene into `framebuffer` over `width` x `height`.
    void Apply(const PostProcessProfile& profile, const PostInputs& in, GLuint framebuffer, int width, int height);
    int passesLastFrame() const { return passes_; }

private:
    ShaderProgram* Composite(int variant);
    void Blur(RenderTarget& a, RenderTarget& b);  // a -> b horizontally, b -> a vertically
    bool Target(RenderTarget& t, int w, int h, GLenum format);

    LogRelay& log_;
    ShaderProgram ao_, aoMultisampled_, aoBlur_, bright_, downsample_, blur_;
    std::map<int, ShaderProgram> composites_;  // by effect bit set
    FullScreenTriangle triangle_;
    RenderTarget aoRaw_, aoSmooth_, bloomA_, bloomB_, dofA_, dofB_;
    int passes_ = 0;
    bool failed_ = false;  // a target could not be made: logged once
};

}  // namespace kestrune
