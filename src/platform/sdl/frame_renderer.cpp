// Frame composition.
#include "platform/sdl/frame_renderer.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/graphics.h"
#include "platform/sdl/log_relay.h"
#include "platform/world.h"

namespace kestrune {

FrameRenderer::FrameRenderer(LogRelay& log)
    : log_(log), meshes_(log), textures_(log), scene_(log, meshes_, textures_), post_(log), ui_(log, textures_) {}

bool FrameRenderer::Init(std::string& error) {
    GLint samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    maxSamples_ = samples;
    return scene_.Init(error) && post_.Init(error) && ui_.Init(error) && debug_.Init(error);
}

void FrameRenderer::Draw(World& world, GLuint framebuffer, int width, int height) {
    stats_ = {};
    Graphics& graphics = world.graphics();
    meshes_.Collect();
    textures_.Collect();
    const int sw = std::min(width, Graphics::ScaledSize(graphics.widthScaleFactor(), width));
    const int sh = std::min(height, Graphics::ScaledSize(graphics.heightScaleFactor(), height));
    int samples = QualitySettings::SupportedSamples(graphics.quality.antiAliasing);
    if (samples > maxSamples_) {
        if (loggedSamples_ != samples)
            log_.Warning("Renderer: " + std::to_string(samples) + "x multisampling asked, the driver offers up to " +
                         std::to_string(maxSamples_) + "x");
        loggedSamples_ = samples;
        samples = QualitySettings::SupportedSamples(maxSamples_);
    }
    stats_.sceneWidth = sw;
    stats_.sceneHeight = sh;
    stats_.samples = samples;

    Camera* camera = graphics.RenderingCamera();
    PostProcessProfilePtr profile = graphics.ActiveProfile();
    const bool effects = profile && profile->AnyActive();
    if (!camera) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (!effects && samples == 0 && sw == width && sh == height) {
        scene_.Draw(world, *camera, framebuffer, width, height);
    } else {
        // Eight-bit colour throughout: the effects work on the picture as shown (bloom's threshold
        // is below white), and software rasterisers move half the bytes of a float target.
        RenderTargetDesc d;
        d.width = sw;
        d.height = sh;
        d.colorFormat = GL_RGBA8;
        d.depth = true;
        std::string error;
        bool ok = resolved_.Ensure(d, error);
        if (ok && samples > 0) {
            RenderTargetDesc m = d;
            m.samples = samples;
            ok = multisampled_.Ensure(m, error);
        }
        if (!ok) {
            if (!targetErrorLogged_) log_.Error("Renderer: drawing without offscreen buffers: " + error);
            targetErrorLogged_ = true;
            scene_.Draw(world, *camera, framebuffer, width, height);
        } else {
            stats_.offscreen = true;
            if (samples > 0) {
                scene_.Draw(world, *camera, multisampled_.framebuffer(), sw, sh);
                // The effects read depth straight from the multisampled texture.
                multisampled_.Resolve(resolved_);
            } else {
                scene_.Draw(world, *camera, resolved_.framebuffer(), sw, sh);
            }
            if (effects) {
                PostInputs in;
                in.color = resolved_.colorTexture();
                in.depth = samples > 0 ? multisampled_.depthTexture() : resolved_.depthTexture();
                in.depthMultisampled = samples > 0;
                in.sceneWidth = sw;
                in.sceneHeight = sh;
                in.projection = camera->ProjectionMatrix(float(sw) / float(sh));
                // The planes as the projection clamps them, so depth reads back as distance.
                in.nearClip = std::max(camera->nearClipPlane, 1e-4f);
                in.farClip = std::max(camera->farClipPlane, in.nearClip * 1.001f);
                post_.Apply(*profile, in, framebuffer, width, height);
                stats_.postPasses = post_.passesLastFrame();
            } else {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved_.framebuffer());
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
                glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                                  sw == width && sh == height ? GL_NEAREST : GL_LINEAR);
            }
        }
    }
    if (camera) stats_.meshesDrawn = scene_.stats().drawn;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    const DebugDraw& debug = graphics.debugDraw();
    // At full resolution, through the projection the scene buffer was drawn with: the buffer is
    // stretched over the whole window, so the wires land where the scene put the objects.
    if (camera && debug.hasShapes())
        stats_.debugSegments =
            debug_.Draw(debug, camera->ProjectionMatrix(float(sw) / float(sh)) * camera->ViewMatrix(), width, height);
    stats_.uiItems = ui_.Draw(world, width, height);
    // Over the HUD, whose bars take the top of the screen: the panel is there to be read.
    stats_.debugTextLines = ui_.DrawTextPanel(debug.texts(), width, height);
}

}  // namespace kestrune
