// The post-processing passes.
#include "platform/sdl/post_processor.h"

#include <algorithm>
#include <cmath>

#include "platform/sdl/log_relay.h"
#include "platform/sdl/post_shaders.h"

namespace kestrune {

namespace {

// Runs the optional screen effects over a drawn scene and combines them in one last pass to the
// given framebuffer. Apply prepares occlusion, bloom and defocus images in smaller targets and
// sets a bit for each effect that is ready. Those bits select the composite shader, which
// Composite builds on first use and keeps. An effect whose targets cannot be made leaves its bit
// clear, and the others still run. Init builds the programs for the passes, so it has to succeed
// before Apply.
enum EffectBit {
    kAo = 1,
    kBloom = 2,
    kDof = 4,
    kGrading = 8,
    kVignette = 16,
    kSceneTexels = 32,
    kGamma = 64,
    kDepthMultisampled = 128
};

// Rounds up and never goes below 1, so a tiny scene still gets a usable target: 5 gives 3, and 1
// gives 1.
int Half(int v) { return std::max(1, (v + 1) / 2); }

GLenum DepthTarget(const PostInputs& in) { return in.depthMultisampled ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D; }

// Puts the shared depth-reading code in place of the marker. The source has to contain the marker,
// since std::string::replace throws when find returns npos.
std::string WithDepthReader(const char* source) {
    std::string s = source;
    const std::string mark = "DEPTH_READER";
    s.replace(s.find(mark), mark.size(), shaders::kDepthReader);
    return s;
}

}  // namespace

// Stops at the first program that fails. The occlusion shader is built twice, once for each kind
// of depth texture, and composite 0 is built now because Apply falls back on it.
bool PostProcessor::Init(std::string& error) {
    const std::string ao = WithDepthReader(shaders::kAmbientOcclusionFragment);
    return ao_.Build("ambient occlusion", kFullScreenVertexShader, ao.c_str(), "", error) &&
           aoMultisampled_.Build("ambient occlusion", kFullScreenVertexShader, ao.c_str(),
                                 "#define DEPTH_MULTISAMPLED\n", error) &&
           aoBlur_.Build("occlusion blur", kFullScreenVertexShader, shaders::kAmbientOcclusionBlurFragment, "",
                         error) &&
           bright_.Build("bloom bright pass", kFullScreenVertexShader, shaders::kBrightPassFragment, "", error) &&
           downsample_.Build("downsample", kFullScreenVertexShader, shaders::kDownsampleFragment, "", error) &&
           blur_.Build("blur", kFullScreenVertexShader, shaders::kBlurFragment, "", error) && Composite(0) != nullptr;
}

// Finds or builds the shader for a set of bits: bloom with vignette is 2 + 16 = 18 and gets the
// BLOOM and VIGNETTE defines. A failed build is stored too, so it is logged once and later calls
// return null without compiling again.
ShaderProgram* PostProcessor::Composite(int variant) {
    auto it = composites_.find(variant);
    if (it != composites_.end()) return it->second.valid() ? &it->second : nullptr;
    std::string defines;
    if (variant & kAo) defines += "#define AO\n";
    if (variant & kBloom) defines += "#define BLOOM\n";
    if (variant & kDof) defines += "#define DOF\n";
    if (variant & kGrading) defines += "#define GRADING\n";
    if (variant & kVignette) defines += "#define VIGNETTE\n";
    if (variant & kSceneTexels) defines += "#define SCENE_TEXELS\n";
    if (variant & kGamma) defines += "#define GAMMA\n";
    if (variant & kDepthMultisampled) defines += "#define DEPTH_MULTISAMPLED\n";
    ShaderProgram p;
    std::string error;
    if (!p.Build("composite", kFullScreenVertexShader, WithDepthReader(shaders::kCompositeFragment).c_str(), defines,
                 error))
        log_.Error("Renderer: " + error);
    auto [pos, inserted] = composites_.emplace(variant, std::move(p));
    ShaderProgram& s = pos->second;
    if (!s.valid()) return nullptr;
    // Uniforms are set on the program in use and stay with it, so the sampler units are assigned
    // just once. They have to match the units 0 to 4 that Apply binds at the end.
    s.Use();
    s.Set("uScene", 0);
    s.Set("uDepth", 1);
    s.Set("uOcclusion", 2);
    s.Set("uBloom", 3);
    s.Set("uBlurred", 4);
    return &s;
}

// Gives t the wanted size and format, or returns false so that the caller skips its effect.
// failed_ lets only the first failure be logged, as this runs again for every frame.
bool PostProcessor::Target(RenderTarget& t, int w, int h, GLenum format) {
    RenderTargetDesc d;
    d.width = w;
    d.height = h;
    d.colorFormat = format;
    std::string error;
    if (t.Ensure(d, error)) return true;
    if (!failed_) log_.Error("Renderer: post-processing off: " + error);
    failed_ = true;
    return false;
}

// Blurs along x from a into b, then along y from b back into a, so the result is in a and b is
// scratch. Two targets are needed because a texture must not be sampled while it is being drawn
// to. Each step moves by one texel of its source.
void PostProcessor::Blur(RenderTarget& a, RenderTarget& b) {
    blur_.Use();
    blur_.Set("uSource", 0);
    b.Bind();
    BindTexture(0, a.colorTexture());
    blur_.Set("uDirection", 1.0f / float(a.width()), 0.0f);
    triangle_.Draw();
    a.Bind();
    BindTexture(0, b.colorTexture());
    blur_.Set("uDirection", 0.0f, 1.0f / float(b.height()));
    triangle_.Draw();
    passes_ += 2;
}

// Leaves depth testing, culling, blending and depth writes switched off, so whoever draws next has
// to turn on what it needs. That includes the depth mask before a depth clear, which has no effect
// while the mask is off.
void PostProcessor::Apply(const PostProcessProfile& profile, const PostInputs& in, GLuint framebuffer, int width,
                          int height) {
    passes_ = 0;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    const int sw = in.sceneWidth, sh = in.sceneHeight;
    int variant = 0;

    if (profile.ambientOcclusion.active && Target(aoRaw_, Half(sw), Half(sh), GL_R8) &&
        Target(aoSmooth_, Half(sw), Half(sh), GL_R8)) {
        aoRaw_.Bind();
        ShaderProgram& ao = in.depthMultisampled ? aoMultisampled_ : ao_;
        ao.Use();
        ao.Set("uDepth", 0);
        const float* pm = in.projection.m;
        ao.Set("uProjection", pm[0], pm[5], pm[10], pm[14]);
        ao.Set("uRadius", std::max(profile.ambientOcclusion.radius, 0.01f));
        // Occlusion fades over 60 radii: a radius of 0.5 gives 30. The lower bound keeps both
        // values above zero.
        ao.Set("uFadeDistance", std::max(profile.ambientOcclusion.radius, 0.01f) * 60.0f);
        BindTexture(0, in.depth, DepthTarget(in));
        triangle_.Draw();
        // A multisampled texture has its own binding point on the unit, so the 2D bind that
        // follows would not replace it.
        BindTexture(0, 0, DepthTarget(in));
        aoSmooth_.Bind();
        aoBlur_.Use();
        aoBlur_.Set("uSource", 0);
        aoBlur_.Set("uTexel", 1.0f / float(aoRaw_.width()), 1.0f / float(aoRaw_.height()));
        BindTexture(0, aoRaw_.colorTexture());
        triangle_.Draw();
        passes_ += 2;
        variant |= kAo;
    }
    // Halving twice gives a quarter of each side: a 1920 x 1080 scene gets bloom targets of 480 x
    // 270.
    if (profile.bloom.active && Target(bloomA_, Half(Half(sw)), Half(Half(sh)), GL_RGBA8) &&
        Target(bloomB_, Half(Half(sw)), Half(Half(sh)), GL_RGBA8)) {
        bloomA_.Bind();
        bright_.Use();
        bright_.Set("uSource", 0);
        bright_.Set("uTexel", 1.0f / float(sw), 1.0f / float(sh));
        bright_.Set("uThreshold", std::max(profile.bloom.threshold, 0.0f));
        bright_.Set("uKnee", std::clamp(profile.bloom.softKnee, 0.0f, 1.0f));
        BindTexture(0, in.color);
        // Four taps one texel apart over a quarter-size target: the rest comes from the blur.
        triangle_.Draw();
        ++passes_;
        // A second round widens the glow without larger targets. Bloom thus counts 1 + 2 * 2 = 5
        // passes.
        Blur(bloomA_, bloomB_);
        Blur(bloomA_, bloomB_);
        variant |= kBloom;
    }
    if (profile.depthOfField.active && Target(dofA_, Half(sw), Half(sh), GL_RGBA8) &&
        Target(dofB_, Half(sw), Half(sh), GL_RGBA8)) {
        dofA_.Bind();
        downsample_.Use();
        downsample_.Set("uSource", 0);
        downsample_.Set("uTexel", 0.5f / float(sw), 0.5f / float(sh));
        BindTexture(0, in.color);
        triangle_.Draw();
        ++passes_;
        Blur(dofA_, dofB_);
        variant |= kDof;
    }
    if (profile.colorGrading.active) {
        variant |= kGrading;
        const Color& g = profile.colorGrading.gamma;
        // With gamma at 1 in all three channels the bit stays clear, and the shader is built
        // without the GAMMA define.
        if (g.r != 1 || g.g != 1 || g.b != 1) variant |= kGamma;
    }
    if (profile.vignette.active) variant |= kVignette;
    // Set only when scene and output have the same size, so that their pixels match one to one.
    if (sw == width && sh == height) variant |= kSceneTexels;
    if (in.depthMultisampled) variant |= kDepthMultisampled;

    ShaderProgram* c = Composite(variant);
    // If the chosen variant does not build, the plain one takes its place. If that is missing as
    // well, the function returns with the output framebuffer bound and nothing drawn into it.
    if (!c) c = Composite(0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    if (!c) return;
    c->Use();
    c->Set("uClip", in.nearClip, in.farClip);
    const auto& ao = profile.ambientOcclusion;
    c->Set("uOcclusionIntensity", std::clamp(ao.intensity, 0.0f, 4.0f));
    const auto& bl = profile.bloom;
    c->Set("uBloomColor", Vector3{bl.tint.r * bl.intensity, bl.tint.g * bl.intensity, bl.tint.b * bl.intensity});
    const auto& df = profile.depthOfField;
    c->Set("uFocus",
           Vector3{std::max(df.focusDistance, 0.01f), std::max(df.aperture, 0.0f), std::clamp(df.maxBlur, 0.0f, 1.0f)});
    const auto& cg = profile.colorGrading;
    c->SetRgb("uLift", cg.lift);
    // The inverse is worked out here once per frame: gamma 2 becomes 0.5. The floor of 0.01 rules
    // out division by zero and caps the result at 100.
    c->Set("uGammaInverse", Vector3{1.0f / std::max(cg.gamma.r, 0.01f), 1.0f / std::max(cg.gamma.g, 0.01f),
                                    1.0f / std::max(cg.gamma.b, 0.01f)});
    c->SetRgb("uGain", cg.gain);
    c->SetRgb("uTint", cg.tint);
    c->Set("uContrastSaturation", std::max(cg.contrast, 0.0f), std::max(cg.saturation, 0.0f));
    const auto& vg = profile.vignette;
    c->SetRgb("uVignetteColor", vg.color);
    c->Set("uVignette", Vector3{std::clamp(vg.intensity, 0.0f, 1.0f), std::clamp(vg.smoothness, 0.01f, 1.0f),
                                height > 0 ? float(width) / float(height) : 1.0f});
    BindTexture(0, in.color);
    BindTexture(1, in.depth, DepthTarget(in));
    // An effect that did not run in this call gets texture 0 instead of a target still holding an
    // earlier frame.
    BindTexture(2, (variant & kAo) ? aoSmooth_.colorTexture() : 0);
    BindTexture(3, (variant & kBloom) ? bloomA_.colorTexture() : 0);
    BindTexture(4, (variant & kDof) ? dofA_.colorTexture() : 0);
    triangle_.Draw();
    ++passes_;
    // The depth texture is unbound so that it is not left on a sampler unit when it is next drawn
    // into, and unit 0 is made active again for code that binds without choosing a unit.
    BindTexture(1, 0, DepthTarget(in));
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace kestrune
