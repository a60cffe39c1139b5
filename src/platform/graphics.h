// The looks the game asks for, held per World: quality settings (multisample count, target frame
// rate, vsync), scene-wide render settings (ambient, fog, sky), the scalable render buffers'
// scale, frame-timing capture, named post-processing profiles, and the lookups the renderer needs
// (the camera to draw, the profile in force, the mesh renderers and lights to draw), and the
// frame's debug-draw list. The window build applies all of it; headless it is only kept (and no
// frame timings are ever reported).
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/debug_draw.h"
#include "platform/display_settings.h"
#include "platform/frame_timing.h"
#include "platform/post_process_profile.h"
#include "platform/quality_settings.h"
#include "platform/render_settings.h"

namespace kestrune {

class Camera;
class EffectEmitter;
class Light;
class MeshRenderer;
class PictureStudio;
class World;

class Graphics {
public:
    explicit Graphics(World& world);

    QualitySettings quality;
    RenderSettings renderSettings;
    DisplaySettings display;
    // The window build's offscreen renderer while a window is open; null headless.
    PictureStudio* studio = nullptr;

    // The screen (the window's drawable size; headless 1920 x 1080), in pixels.
    int screenWidth() const;
    int screenHeight() const;

    // ---- scalable render buffers: the 3D scene is drawn at these fractions of the screen ----
    // Each factor is clamped to 0.5 .. 1.
    void ResizeBuffers(float widthScale, float heightScale);
    float widthScaleFactor() const { return widthScale_; }
    float heightScaleFactor() const { return heightScale_; }
    // The 3D buffer size for a screen: ceil(factor x size), at least 1.
    static int ScaledSize(float factor, int size);

    // ---- frame timings ----
    // Takes a snapshot of the timings the renderer has reported so far (GPU times arrive two
    // frames after the frame they measure).
    void CaptureFrameTimings();
    // Copies up to `count` timings of the last capture into `out`, the most recent first; returns
    // how many it wrote (0 headless, where nothing measures frames).
    int GetLatestTimings(int count, FrameTiming* out) const;
    // Renderer side: one finished measurement.
    void ReportFrameTiming(const FrameTiming& timing);

    // ---- cameras ----
    // The enabled Camera on an active object tagged "MainCamera"; null when there is none.
    Camera* MainCamera() const;
    // What the renderer draws: the main camera, else the active enabled camera with the highest
    // depth (the first of equals); null when no camera is active.
    Camera* RenderingCamera() const;

    // ---- post-processing ----
    // Registers a new profile under `name` (replacing one of that name) and returns it.
    PostProcessProfilePtr CreateProfile(const std::string& name);
    void AddProfile(const PostProcessProfilePtr& profile);  // under profile->name
    PostProcessProfilePtr FindProfile(const std::string& name) const;
    // The profile of the enabled volume on an active object with the highest priority; null when
    // no volume applies (then no effect is drawn).
    PostProcessProfilePtr ActiveProfile() const;

    // ---- what to draw, in hierarchy order (parents before children, roots in creation order) ----
    void CollectRenderers(std::vector<const MeshRenderer*>& out) const;
    // Active enabled lights, at most Light::kMaxLights.
    void CollectLights(std::vector<const Light*>& out) const;
    // Active enabled glowing effects (sparks, ribbons), drawn additively after the scene.
    void CollectEffects(std::vector<const EffectEmitter*>& out) const;

    // ---- debug drawing: wire shapes and panel text of this frame (emptied as each frame starts) ----
    DebugDraw& debugDraw() { return debugDraw_; }
    const DebugDraw& debugDraw() const { return debugDraw_; }

    static constexpr int kTimingHistory = 16;

private:
    template <class F>
    void ForEachActiveObject(F&& visit) const;

    World& world_;
    float widthScale_ = 1, heightScale_ = 1;
    std::deque<FrameTiming> reported_;  // most recent first
    std::vector<FrameTiming> captured_;
    std::map<std::string, PostProcessProfilePtr> profiles_;
    DebugDraw debugDraw_;
};

}  // namespace kestrune
