// The 3D passes.
#include "platform/sdl/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/graphics.h"
#include "platform/light.h"
#include "platform/mesh_renderer.h"
#include "platform/sdl/gpu_mesh_cache.h"
#include "platform/sdl/gpu_texture_cache.h"
#include "platform/sdl/log_relay.h"
#include "platform/sdl/scene_shaders.h"
#include "platform/sdl/shadow_fit.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Draws the world's meshes as one camera sees them: a shadow map for one light, then opaque
// meshes, the sky, blended meshes and the effects. Draw drives it all and gathers the frame's
// renderers and lights first, because the shadow pass and the visible lists both read them. Values
// shared by the whole frame are parked in frameUniforms_ and frameFeatures_, from which DrawItem
// and MeshProgram choose a shader variant and fill it. Each stage leaves GL state behind that the
// next one sets anew, so the order of the stages matters.
Matrix4 Transposed(const Matrix4& a) {
    Matrix4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) r.m[c * 4 + row] = a.m[row * 4 + c];
    return r;
}

// Determinant of the upper 3 x 3 part of a column-major matrix; translation plays no part. Callers
// use only its sign, which is negative when the matrix mirrors: scaling by (-1, 1, 1) gives -1, by
// (2, 1, 1) gives 2.
float Determinant3(const Matrix4& t) {
    const float* m = t.m;
    return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
           m[8] * (m[1] * m[6] - m[5] * m[2]);
}

}  // namespace

std::string SceneRenderer::MeshDefines(int features) {
    std::string defines;
    if (features & kTexture) defines += "#define TEXTURE\n";
    if (features & kUnlit) defines += "#define UNLIT\n";
    if (features & kShadow) defines += "#define SHADOW\n";
    // kFogExp2 serves as the mask for the whole fog field, so the bits of kFogLinear and kFogExp
    // must lie within it. A result of 0 adds no fog define.
    int fog = features & kFogExp2;
    if (fog == kFogLinear) defines += "#define FOG_LINEAR\n";
    if (fog == kFogExp) defines += "#define FOG_EXP\n";
    if (fog == kFogExp2) defines += "#define FOG_EXP2\n";
    if (features & kExtraLights) defines += "#define EXTRA_LIGHTS\n";
    return defines;
}

SceneRenderer::SceneRenderer(LogRelay& log, GpuMeshCache& meshes, GpuTextureCache& textures)
    : log_(log), meshes_(meshes), textures_(textures) {}

SceneRenderer::~SceneRenderer() {
    if (shadowSampler_) glDeleteSamplers(1, &shadowSampler_);
}

// Stops at the first shader that fails to build, with the reason in `error`. Mesh variants other
// than the two built here wait until MeshProgram first needs them.
bool SceneRenderer::Init(std::string& error) {
    // Both ends of the feature set, so a fault in the shared source shows here rather than on a
    // later draw.
    for (int features : {kTexture | kShadow | kFogExp2 | kExtraLights, kTexture | kUnlit}) {
        MeshVariant& v = meshVariants_[size_t(features)];
        // Marked before building, so MeshProgram does not build the same variant again.
        v.tried = true;
        if (!v.program.Build("mesh", shaders::kMeshVertex, shaders::kMeshFragment, MeshDefines(features), error))
            return false;
    }
    // The shadow map is read through a filtered comparison; beyond its sides everything is lit.
    glGenSamplers(1, &shadowSampler_);
    // A border depth of 1 is the far end of the map, so the GL_LEQUAL comparison passes for
    // reference depths up to 1 and the surface counts as lit.
    const float border[4] = {1, 1, 1, 1};
    glSamplerParameteri(shadowSampler_, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glSamplerParameteri(shadowSampler_, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glSamplerParameteri(shadowSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(shadowSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(shadowSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glSamplerParameteri(shadowSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glSamplerParameterfv(shadowSampler_, GL_TEXTURE_BORDER_COLOR, border);
    return sky_.Build("sky", shaders::kSkyVertex, shaders::kSkyFragment, "", error) &&
           skyGrid_.Build("sky grid", shaders::kSkyGridVertex, shaders::kSkyGridFragment, "", error) &&
           shadow_.Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment, "", error) && effects_.Init(error);
}

// Fits a light projection to the casters and the visible ground, draws the casters' depth and
// hands back the matrix from world space to map coordinates. Needs renderers_ collected
// beforehand. Returns false, with shadowMatrix untouched, if there is nothing to fit or the map
// cannot be made; Draw then tries the next light. The framebuffer, viewport and culling are left
// changed, and Draw sets them again before the scene.
bool SceneRenderer::DrawShadowMap(World& world, Vector3 lightDir, const Matrix4& cameraInverseViewProjection,
                                  const Camera& camera, Matrix4& shadowMatrix) {
    const RenderSettings& rs = world.graphics().renderSettings;
    Bounds casters, everything;
    for (const MeshRenderer* r : renderers_) {
        Bounds b = TransformBounds(r->transform().LocalToWorld(), r->mesh->boundsMin, r->mesh->boundsMax);
        everything.Add(b);
        if (r->castShadows) casters.Add(b);
    }
    // The view out to shadowDistance is cut down to the box around all renderers, so empty space
    // in front of the camera does not count towards the fit.
    Bounds focus =
        FrustumSliceBounds(cameraInverseViewProjection, camera.nearClipPlane, camera.farClipPlane, rs.shadowDistance)
            .Intersect(everything);
    Matrix4 lightVp;
    if (!FitShadowFrustum(lightDir, casters, focus, lightVp)) return false;

    std::string error;
    RenderTargetDesc desc;
    desc.width = desc.height = kShadowMapSize;
    // Zero asks the render target for depth alone.
    desc.colorFormat = 0;
    desc.depth = true;
    if (!shadowMap_.Ensure(desc, error)) {
        // The target is asked for again on every call, so the flag keeps a lasting failure from
        // filling the log.
        if (!shadowErrorLogged_) log_.Warning("Renderer: no shadows: " + error);
        shadowErrorLogged_ = true;
        return false;
    }
    shadowMap_.Bind();
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths away from the light, more so on steep slopes, so that lit surfaces do
    // not shadow themselves in stripes through rounding.
    glPolygonOffset(2.0f, 4.0f);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    shadow_.Use();
    // These two mirror the GL state to spare repeated calls. Culling was just switched off, and 0
    // is no valid winding, so the first culled mesh sets its own.
    bool culling = false;
    GLenum frontFace = 0;
    for (const MeshRenderer* r : renderers_) {
        // Unlit and see-through meshes are left out of the map even when castShadows is set.
        if (!r->castShadows || r->material.unlit || r->material.transparent()) continue;
        Matrix4 model = r->transform().LocalToWorld();
        if (!BoundsVisible(lightVp, TransformBounds(model, r->mesh->boundsMin, r->mesh->boundsMax))) continue;
        const GpuMesh* g = meshes_.Get(r->mesh);
        if (!g) continue;
        Matrix4 mvp = lightVp * model;
        // A closed mesh's faces turned from the light are never the nearest: skipping them halves
        // its rasterised triangles and keeps the map as it was. Open ones (planes, single-sided
        // blades) cast from either side.
        if (r->mesh->closed != culling) {
            culling = r->mesh->closed;
            culling ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        }
        // The light's projection is orthographic: the sign of the 3 x 3 part tells whether the
        // outward-wound triangles come out clockwise, as they do through the camera.
        GLenum front = Determinant3(mvp) < 0 ? GL_CCW : GL_CW;
        if (culling && front != frontFace) glFrontFace(frontFace = front);
        shadow_.Set("uLightModelViewProjection", mvp);
        glBindVertexArray(g->vao);
        glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats_.shadowCasters;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    Matrix4 bias;
    // Maps clip coordinates from -1..1 to the 0..1 of texture lookups and stored depth, as 0.5 * x
    // + 0.5: -1 becomes 0, 0 becomes 0.5 and 1 becomes 1.
    bias.m[0] = bias.m[5] = bias.m[10] = 0.5f;
    bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
    shadowMatrix = bias * lightVp;
    return true;
}

// The shadow pass has to come before `framebuffer` is bound, since it binds a target of its own.
// Opaque meshes come next and fill the depth buffer; the sky and blended meshes then draw without
// writing to it.
void SceneRenderer::Draw(World& world, const Camera& camera, GLuint framebuffer, int width, int height) {
    stats_ = {};
    Graphics& graphics = world.graphics();
    const RenderSettings& rs = graphics.renderSettings;
    graphics.CollectRenderers(renderers_);
    graphics.CollectLights(lights_);

    float aspect = height > 0 ? float(width) / float(height) : 1;
    Matrix4 view = camera.ViewMatrix();
    Matrix4 projection = camera.ProjectionMatrix(aspect);
    Matrix4 viewProjection = projection * view;
    Matrix4 inverseViewProjection = viewProjection.Inverse();
    Vector3 eye = camera.transform().position();

    // Lights: the first one that casts shadows goes first, with its shadow map.
    float lightDirs[4 * 3] = {}, lightColors[4 * 3] = {};
    int lightCount = 0, shadowLight = -1;
    float shadowStrength = 0;
    Matrix4 shadowMatrix;
    const Light* shadowed = nullptr;
    // A light whose map cannot be drawn is passed over and the next one tried; the search ends at
    // the first success, so one light at most has a shadow.
    for (const Light* l : lights_)
        if (l->shadows && l->shadowStrength > 0 &&
            DrawShadowMap(world, l->transform().forward().Normalized(), inverseViewProjection, camera, shadowMatrix)) {
            shadowed = l;
            shadowLight = 0;
            shadowStrength = std::clamp(l->shadowStrength, 0.0f, 1.0f);
            break;
        }
    // Lights beyond the limit are dropped. The arrays hold four, so Light::kMaxLights must not
    // exceed that.
    auto addLight = [&](const Light* l) {
        if (lightCount >= Light::kMaxLights) return;
        Vector3 d = l->transform().forward().Normalized();
        float* dir = &lightDirs[lightCount * 3];
        float* col = &lightColors[lightCount * 3];
        dir[0] = d.x, dir[1] = d.y, dir[2] = d.z;
        col[0] = l->color.r * l->intensity, col[1] = l->color.g * l->intensity, col[2] = l->color.b * l->intensity;
        ++lightCount;
    };
    // Going first gives the shadowed light index 0 and keeps it from being dropped by the limit.
    // No index is sent to the shaders, so its place in the array is what identifies it.
    if (shadowed) addLight(shadowed);
    for (const Light* l : lights_)
        if (l != shadowed) addLight(l);

    // What the camera sees, split into opaque (near first) and blended (far first, by centre).
    opaque_.clear();
    blended_.clear();
    for (const MeshRenderer* r : renderers_) {
        Matrix4 model = r->transform().LocalToWorld();
        Bounds b = TransformBounds(model, r->mesh->boundsMin, r->mesh->boundsMax);
        // Leaves out only the mesh's own drawing: the shadow pass walked the full list, so a
        // caster outside the view can still throw a shadow into it.
        if (!BoundsVisible(viewProjection, b)) {
            ++stats_.culled;
            continue;
        }
        // Opaque ones go nearest first by the far side of their bounds: a wide ground, whose
        // centre is as near as the figures standing on it, comes after them and after the props,
        // so the pixels they cover fail the depth test instead of being shaded twice.
        const float toCenter = (b.center() - eye).Magnitude();
        // A ground of 30 x 0 x 40 has a diagonal of 50, so with its centre 5 away it sorts at 5 +
        // 25 = 30; a figure 6 away with a diagonal of 2 sorts at 7 and is drawn first.
        Item item{r, model, r->material.transparent() ? toCenter : toCenter + (b.max - b.min).Magnitude() * 0.5f};
        (r->material.transparent() ? blended_ : opaque_).push_back(item);
    }
    std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) { return a.distance < b.distance; });
    // Blended meshes write no depth, so the order alone decides what shows through what.
    std::sort(blended_.begin(), blended_.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    Color clear = camera.clearFlags == CameraClearFlags::SolidColor ? camera.backgroundColor : rs.skyHorizon;
    glClearColor(clear.r, clear.g, clear.b, 1);
    // glClear obeys the depth mask: with writes off, last frame's depth would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    // A new number makes the uniforms of every mesh program stale, so MeshProgram sends them again
    // on first use this frame. boundMesh_ is reset because the shadow pass or the effects may have
    // left another program in use.
    ++frame_;
    boundMesh_ = nullptr;
    FrameUniforms& f = frameUniforms_;
    f.viewProjection = viewProjection;
    f.shadowMatrix = shadowMatrix;
    f.eye = eye;
    f.ambient = rs.ambientLight;
    f.lightCount = lightCount;
    std::copy(std::begin(lightDirs), std::end(lightDirs), f.lightDirs);
    std::copy(std::begin(lightColors), std::end(lightColors), f.lightColors);
    f.shadowStrength = shadowStrength;
    f.fogColor = rs.fogColor;
    f.fogParams = {rs.fogStartDistance, rs.fogEndDistance, rs.fogDensity};
    // These bits are the same for all lit items; DrawItem adds those that depend on the material.
    // The extra lights variant is needed only from the second light on.
    frameFeatures_ = (shadowLight >= 0 ? kShadow : 0) | (lightCount > 1 ? kExtraLights : 0);
    if (rs.fog)
        frameFeatures_ |= rs.fogMode == FogMode::Linear        ? kFogLinear
                          : rs.fogMode == FogMode::Exponential ? kFogExp
                                                               : kFogExp2;
    BindTexture(1, shadowLight >= 0 ? shadowMap_.depthTexture() : 0);
    // The sampler object overrides the depth texture's own nearest filtering with the filtered
    // comparison. It stays attached to unit 1, not to the texture, hence the unbinding after the
    // last mesh.
    glBindSampler(1, shadowLight >= 0 ? shadowSampler_ : 0);
    for (const Item& item : opaque_) DrawItem(item);

    if (camera.clearFlags == CameraClearFlags::Skybox) {
        // Keeps the sky out of the depth buffer, so the blended meshes and effects are still
        // tested against the opaque ones.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        // The sky programs take the place of the mesh program. Without this reset MeshProgram
        // could skip Use and the next blended mesh would be drawn with a sky shader.
        boundMesh_ = nullptr;
        auto useSky = [&](ShaderProgram& sky) {
            sky.Use();
            sky.Set("uInverseViewProjection", inverseViewProjection);
            sky.Set("uCameraPos", eye);
            sky.SetRgb("uSkyTop", rs.skyTop);
            sky.SetRgb("uSkyHorizon", rs.skyHorizon);
            sky.SetRgb("uSkyBottom", rs.skyBottom);
        };
        useSky(skyGrid_);
        // Per pixel only when the grid cannot follow the horizon (a camera rolled past 45 degrees).
        if (!skyMesh_.Draw(inverseViewProjection, eye)) {
            useSky(sky_);
            triangle_.Draw();
        }
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
    }

    if (!blended_.empty()) {
        glEnable(GL_BLEND);
        // Alpha has factors of its own so that an opaque target stays opaque: alpha 0.25 over 1
        // gives 0.25 + 0.75 = 1, where the colour factors would give 0.0625 + 0.75 = 0.81.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Item& item : blended_) DrawItem(item);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindSampler(1, 0);
    // DrawItem may have left the winding flipped for a mirrored mesh.
    glFrontFace(GL_CW);
    stats_.effects = effects_.Draw(world, viewProjection, {eye, camera.transform().right(), camera.transform().up()});
    glBindVertexArray(0);
}

// Returns the variant for a feature set, in use and with this frame's uniforms, building it on
// first request. A failed build is logged once and gives null from then on, since `tried` stays
// set; DrawItem then leaves the mesh out.
ShaderProgram* SceneRenderer::MeshProgram(int features) {
    MeshVariant& v = meshVariants_[size_t(features)];
    if (!v.tried) {
        v.tried = true;
        std::string error;
        if (!v.program.Build("mesh", shaders::kMeshVertex, shaders::kMeshFragment, MeshDefines(features), error))
            log_.Error("Renderer: " + error);
    }
    if (!v.program.valid()) return nullptr;
    if (&v.program != boundMesh_) {
        v.program.Use();
        boundMesh_ = &v.program;
    }
    // A program keeps its uniforms while others are in use, so once per frame is enough for each.
    // They go to the program in use, which is why Use comes first.
    if (v.frame != frame_) {
        v.frame = frame_;
        const FrameUniforms& f = frameUniforms_;
        ShaderProgram& p = v.program;
        p.Set("uViewProjection", f.viewProjection);
        p.Set("uShadowMatrix", f.shadowMatrix);
        p.Set("uCameraPos", f.eye);
        p.SetRgb("uAmbient", f.ambient);
        p.Set("uLightCount", f.lightCount);
        p.SetVec3Array("uLightDir", f.lightDirs, 4);
        p.SetVec3Array("uLightColor", f.lightColors, 4);
        p.Set("uShadowStrength", f.shadowStrength);
        // Units 0 and 1 must match the ones DrawItem and Draw bind the base texture and the shadow
        // map to.
        p.Set("uTexture", 0);
        p.Set("uShadowMap", 1);
        p.SetRgb("uFogColor", f.fogColor);
        p.Set("uFogParams", f.fogParams);
    }
    return &v.program;
}

// A mesh without GPU buffers or without a working shader is skipped and not counted as drawn.
void SceneRenderer::DrawItem(const Item& item) {
    const MeshRenderer& r = *item.renderer;
    const GpuMesh* g = meshes_.Get(r.mesh);
    if (!g) return;
    const Material& m = r.material;
    GLuint tex = m.texture ? textures_.Get(m.texture) : 0;
    // Unlit surfaces take no light, shadow or fog.
    int features = (tex ? kTexture : 0) | (m.unlit ? kUnlit : frameFeatures_);
    // Drops only the shadow; the lights and fog of frameFeatures_ stay.
    if (!r.receiveShadows) features &= ~kShadow;
    ShaderProgram* p = MeshProgram(features);
    if (!p) return;
    // Outward-wound triangles appear clockwise once the world's +z view is mirrored into
    // OpenGL's; a mirroring model matrix (a fighter facing the other way) flips that again.
    glFrontFace(Determinant3(item.model) < 0 ? GL_CCW : GL_CW);
    p->Set("uModel", item.model);
    // The inverse transpose keeps normals at right angles to the surface under uneven scaling: a
    // model stretched by 2 along x needs its normals scaled by 0.5 there.
    p->Set("uNormalMatrix", Transposed(item.model.Inverse()));
    p->Set("uBaseColor", m.baseColor);
    p->SetRgb("uEmissive", m.emissive);
    p->Set("uShininess", std::clamp(m.shininess, 0.0f, 1.0f));
    BindTexture(0, tex);
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawn;
}

}  // namespace kestrune
