// Draws one whole frame of a World into the window's framebuffer: the 3D scene through the
// rendering camera at the scalable buffers' size (multisampled when asked), the post-processing
// of the active profile, the scale-up to the window, then the UI at full size on top. With no
// effect, no multisampling and full scale the scene goes straight to the window. The debug-draw
// list's wire shapes go over the finished scene under the UI, its text panel over everything.
// Depends on graphics.h and the scene, post, debug-draw and UI renderers.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <string>

#include "platform/sdl/debug_draw_renderer.h"
#include "platform/sdl/gpu_mesh_cache.h"
#include "platform/sdl/gpu_texture_cache.h"
#include "platform/sdl/post_processor.h"
#include "platform/sdl/render_target.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/ui_renderer.h"

namespace kestrune {

class LogRelay;
class World;

struct FrameStats {
    int sceneWidth = 0, sceneHeight = 0;  // the 3D buffer
    int samples = 0;                      // multisample count used
    bool offscreen = false;               // the scene went through an offscreen buffer
    int postPasses = 0;
    int meshesDrawn = 0;
    int uiItems = 0;
    int debugSegments = 0;  // wire segments of the debug-draw list
    int debugTextLines = 0;
};

class FrameRenderer {
public:
    explicit FrameRenderer(LogRelay& log);
    bool Init(std::string& error);

    // Draws into `framebuffer` (the window's, normally 0) of `width` x `height` pixels.
    void Draw(World& world, GLuint framebuffer, int width, int height);
    const FrameStats& stats() const { return stats_; }

    // Largest multisample count the driver offers (the quality setting is capped to it).
    int maxSamples() const { return maxSamples_; }

private:
    LogRelay& log_;
    GpuMeshCache meshes_;
    GpuTextureCache textures_;
    SceneRenderer scene_;
    PostProcessor post_;
    UiRenderer ui_;
    DebugDrawRenderer debug_;
    RenderTarget multisampled_, resolved_;
    FrameStats stats_;
    int maxSamples_ = 0;
    int loggedSamples_ = -1;
    bool targetErrorLogged_ = false;
};

}  // namespace kestrune
