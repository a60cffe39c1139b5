// The window build's PictureStudio: draws a World's 3D scene (no post-processing, no UI) into an
// offscreen buffer of its own and reads it back as a picture. It keeps its own GPU caches, so the
// worlds it draws never disturb the window's. Depends on the scene renderer, render_target.h and a
// current OpenGL context.
#pragma once

#include <string>

#include "platform/picture_studio.h"
#include "platform/sdl/gpu_mesh_cache.h"
#include "platform/sdl/gpu_texture_cache.h"
#include "platform/sdl/render_target.h"
#include "platform/sdl/scene_renderer.h"

namespace kestrune {

class LogRelay;

class OffscreenStudio : public PictureStudio {
public:
    explicit OffscreenStudio(LogRelay& log);
    bool Init(std::string& error);

    PicturePtr Render(World& world, int width, int height, const std::string& name, std::string& error) override;

private:
    GpuMeshCache meshes_;
    GpuTextureCache textures_;
    SceneRenderer scene_;
    RenderTarget target_;
};

}  // namespace kestrune
