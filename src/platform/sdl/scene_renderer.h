// Draws a World's 3D scene through one camera into the bound framebuffer: the shadow map of the
// first shadowed light, the opaque meshes front to back (culled by the view), the sky gradient
// behind them, then blended meshes back to front and the glowing effects on top. Depends on graphics.h, the GPU caches,
// render_target.h and the scene shaders.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/sdl/effect_renderer.h"
#include "platform/sdl/gl_shader.h"
#include "platform/sdl/render_target.h"
#include "platform/sdl/sky_grid.h"

namespace kestrune {

class Camera;
class GpuMeshCache;
class GpuTextureCache;
class LogRelay;
class MeshRenderer;
class Light;
class World;

struct SceneStats {
    int drawn = 0;   // meshes drawn in the camera pass
    int culled = 0;  // outside the view
    int shadowCasters = 0;
    int effects = 0;  // glowing effects drawn after the scene
};

class SceneRenderer {
public:
    SceneRenderer(LogRelay& log, GpuMeshCache& meshes, GpuTextureCache& textures);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;
    bool Init(std::string& error);

    // Draws into `framebuffer` (0 = the window) over a `width` x `height` viewport; clears it first.
    void Draw(World& world, const Camera& camera, GLuint framebuffer, int width, int height);
    const SceneStats& stats() const { return stats_; }

    static constexpr int kShadowMapSize = 1024;

private:
    struct Item {
        const MeshRenderer* renderer;
        Matrix4 model;
        float distance;  // from the camera, for sorting
    };
    bool DrawShadowMap(World& world, Vector3 lightDir, const Matrix4& cameraInverseViewProjection, const Camera& camera,
                       Matrix4& shadowMatrix);
    // The mesh shader compiled for one combination of MeshFeature bits, built on first
    // use; the frame's shared uniforms are set on it the first time it draws in a frame.
    enum MeshFeature {
        kTexture = 1,
        kUnlit = 2,
        kShadow = 4,
        kFogLinear = 8,
        kFogExp = 16,
        kFogExp2 = 24,
        kExtraLights = 32,
        kMeshVariants = 64
    };
    static std::string MeshDefines(int features);
    ShaderProgram* MeshProgram(int features);
    void DrawItem(const Item& item);

    LogRelay& log_;
    GpuMeshCache& meshes_;
    GpuTextureCache& textures_;
    struct MeshVariant {
        ShaderProgram program;
        bool tried = false;
        int frame = -1;  // the frame its shared uniforms were last set for
    };
    struct FrameUniforms {
        Matrix4 viewProjection, shadowMatrix;
        Vector3 eye, fogParams;
        Color ambient, fogColor;
        float lightDirs[4 * 3] = {}, lightColors[4 * 3] = {};
        int lightCount = 0;
        float shadowStrength = 0;
    };
    std::array<MeshVariant, kMeshVariants> meshVariants_;
    FrameUniforms frameUniforms_;
    int frame_ = 0;
    int frameFeatures_ = 0;  // the fog, shadow and light bits every lit draw of this frame shares
    const ShaderProgram* boundMesh_ = nullptr;
    ShaderProgram sky_, skyGrid_, shadow_;  // the sky per pixel, the sky per grid corner, depth only
    SkyGrid skyMesh_;
    EffectRenderer effects_;
    FullScreenTriangle triangle_;
    RenderTarget shadowMap_;
    GLuint shadowSampler_ = 0;  // the shadow map's comparison and filtering
    std::vector<const MeshRenderer*> renderers_;
    std::vector<const Light*> lights_;
    std::vector<Item> opaque_, blended_;
    SceneStats stats_;
    bool shadowErrorLogged_ = false;
};

}  // namespace kestrune
