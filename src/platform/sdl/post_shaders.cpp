// The screen-effect shaders.
#include "platform/sdl/post_shaders.h"

namespace kestrune::shaders {

// Eight samples in the hemisphere around the surface normal (rebuilt from depth), turned per
// pixel by a noise angle; the blur pass below hides the noise. The camera's projection is a
// perspective one, so view positions and their projections take its four non-zero terms instead
// of whole matrix products (a software rasteriser pays for every one, nine times a pixel).
const char* const kAmbientOcclusionFragment = R"(
in vec2 uv;
uniform vec4 uProjection;      // x, y scale; depth scale and offset (z' = z.z * z + z.w, w' = -z)
uniform float uRadius;
uniform float uFadeDistance;   // occlusion fades out towards this distance
out vec4 fragColor;
DEPTH_READER

vec3 ViewPos(vec2 p) {
    float z = -uProjection.w / (Depth(p) * 2.0 - 1.0 + uProjection.z);
    return vec3((p * 2.0 - 1.0) * -z / uProjection.xy, z);
}

void main() {
    float depth = Depth(uv);
    if (depth >= 1.0) { fragColor = vec4(1.0); return; }
    vec3 p = ViewPos(uv);
    // Far away a depth texel spans more than the sampling radius: no occlusion to find there.
    float fade = 1.0 - smoothstep(0.5 * uFadeDistance, uFadeDistance, -p.z);
    if (fade <= 0.0) { fragColor = vec4(1.0); return; }
    vec3 n = normalize(cross(dFdx(p), dFdy(p)));
    if (dot(n, p) > 0.0) n = -n;
    float angle = 6.2831853 * fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    vec3 r = normalize(vec3(cos(angle), sin(angle), 0.3));
    vec3 t = normalize(r - n * dot(r, n));
    vec3 b = cross(n, t);
    const vec3 kernel[8] = vec3[8](
        vec3( 0.54,  0.12, 0.30), vec3(-0.33,  0.48, 0.22), vec3(-0.18, -0.61, 0.41), vec3( 0.27, -0.22, 0.72),
        vec3(-0.71, -0.08, 0.15), vec3( 0.08,  0.83, 0.34), vec3( 0.45,  0.58, 0.62), vec3(-0.30, -0.25, 0.88));
    float occlusion = 0.0;
    for (int i = 0; i < 8; ++i) {
        float scale = mix(0.2, 1.0, float(i * i) / 49.0);
        vec3 s = p + (t * kernel[i].x + b * kernel[i].y + n * kernel[i].z) * uRadius * scale;
        vec2 sp = uProjection.xy * s.xy / -s.z * 0.5 + 0.5;
        if (sp.x < 0.0 || sp.x > 1.0 || sp.y < 0.0 || sp.y > 1.0) continue;
        float sceneZ = ViewPos(sp).z;
        float range = smoothstep(0.0, 1.0, uRadius / max(abs(p.z - sceneZ), 1e-4));
        float bias = 0.02 * uRadius + 0.002 * -p.z;
        occlusion += (sceneZ >= s.z + bias ? 1.0 : 0.0) * range;
    }
    fragColor = vec4(vec3(1.0 - fade * occlusion / 8.0), 1.0);
}
)";

// A 4 x 4 box from four bilinear taps.
const char* const kAmbientOcclusionBlurFragment = R"(
in vec2 uv;
uniform sampler2D uSource;
uniform vec2 uTexel;
out vec4 fragColor;
void main() {
    float a = texture(uSource, uv + uTexel * vec2(-1.0, -1.0)).r;
    a += texture(uSource, uv + uTexel * vec2( 1.0, -1.0)).r;
    a += texture(uSource, uv + uTexel * vec2(-1.0,  1.0)).r;
    a += texture(uSource, uv + uTexel * vec2( 1.0,  1.0)).r;
    fragColor = vec4(vec3(a * 0.25), 1.0);
}
)";

// Keeps what is brighter than the threshold, with a soft knee below it, while shrinking the
// picture (four bilinear taps).
const char* const kBrightPassFragment = R"(
in vec2 uv;
uniform sampler2D uSource;
uniform vec2 uTexel;
uniform float uThreshold;
uniform float uKnee;
out vec4 fragColor;
void main() {
    vec3 c = texture(uSource, uv + uTexel * vec2(-1.0, -1.0)).rgb;
    c += texture(uSource, uv + uTexel * vec2( 1.0, -1.0)).rgb;
    c += texture(uSource, uv + uTexel * vec2(-1.0,  1.0)).rgb;
    c += texture(uSource, uv + uTexel * vec2( 1.0,  1.0)).rgb;
    c *= 0.25;
    float brightness = max(c.r, max(c.g, c.b));
    float knee = max(uThreshold * uKnee, 1e-4);
    float soft = clamp(brightness - uThreshold + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee);
    float contribution = max(soft, brightness - uThreshold) / max(brightness, 1e-4);
    fragColor = vec4(c * contribution, 1.0);
}
)";

// Averages a 4 x 4 block of source texels with equal weights, using four fetches instead of
// sixteen. This holds while uTexel is one source texel, the source is filtered linearly and the
// target is a half or a quarter of its size: the pixel's centre then falls on a corner between
// texels, and so does each tap one texel away. At quarter size, target pixel 0 has its centre at
// source position 2.0; the taps at 1.0 and 3.0 lie between texels 0 and 1 and between 2 and 3, so
// each returns the mean of a 2 x 2 group.
const char* const kDownsampleFragment = R"(
in vec2 uv;
uniform sampler2D uSource;
uniform vec2 uTexel;
out vec4 fragColor;
void main() {
    vec3 c = texture(uSource, uv + uTexel * vec2(-1.0, -1.0)).rgb;
    c += texture(uSource, uv + uTexel * vec2( 1.0, -1.0)).rgb;
    c += texture(uSource, uv + uTexel * vec2(-1.0,  1.0)).rgb;
    c += texture(uSource, uv + uTexel * vec2( 1.0,  1.0)).rgb;
    fragColor = vec4(c * 0.25, 1.0);
}
)";

// Nine-tap Gaussian along uDirection (in texels), as five bilinear fetches.
const char* const kBlurFragment = R"(
in vec2 uv;
uniform sampler2D uSource;
uniform vec2 uDirection;
out vec4 fragColor;
void main() {
    vec3 c = texture(uSource, uv).rgb * 0.2270270270;
    vec2 o1 = uDirection * 1.3846153846;
    vec2 o2 = uDirection * 3.2307692308;
    c += texture(uSource, uv + o1).rgb * 0.3162162162;
    c += texture(uSource, uv - o1).rgb * 0.3162162162;
    c += texture(uSource, uv + o2).rgb * 0.0702702703;
    c += texture(uSource, uv - o2).rgb * 0.0702702703;
    fragColor = vec4(c, 1.0);
}
)";

// Depth(p): the scene's depth at p (0..1 over the scene), point-sampled. From a multisampled
// depth texture (DEPTH_MULTISAMPLED) it is the first sample, which is what a resolve would keep.
const char* const kDepthReader = R"(
#ifdef DEPTH_MULTISAMPLED
uniform sampler2DMS uDepth;
float Depth(vec2 p) {
    ivec2 size = textureSize(uDepth);
    return texelFetch(uDepth, clamp(ivec2(p * vec2(size)), ivec2(0), size - 1), 0).r;
}
#else
uniform sampler2D uDepth;
float Depth(vec2 p) { return texture(uDepth, p).r; }
#endif
)";

const char* const kCompositeFragment = R"(
in vec2 uv;
uniform sampler2D uScene;
uniform sampler2D uOcclusion;
uniform sampler2D uBloom;
uniform sampler2D uBlurred;
uniform vec2 uClip;               // near, far
uniform float uOcclusionIntensity;
uniform vec3 uBloomColor;         // tint x intensity
uniform vec3 uFocus;              // distance, aperture, maximum blur
uniform vec3 uLift;
uniform vec3 uGammaInverse;
uniform vec3 uGain;
uniform vec3 uTint;
uniform vec2 uContrastSaturation;
uniform vec3 uVignetteColor;
uniform vec3 uVignette;           // intensity, smoothness, aspect
out vec4 fragColor;
DEPTH_READER

float EyeDepth(float d) {
    float z = d * 2.0 - 1.0;
    return 2.0 * uClip.x * uClip.y / (uClip.y + uClip.x - z * (uClip.y - uClip.x));
}

// GAMMA: the grading's gamma is not 1 (a power of 1 changes nothing and costs three in software).
// SCENE_TEXELS: the scene buffer is the size of the output, so its texels are read one to one
// (the same values the filtered reads give there, at a fraction of their cost in software).
#ifdef SCENE_TEXELS
vec4 Scene(sampler2D t) { return texelFetch(t, ivec2(gl_FragCoord.xy), 0); }
#else
vec4 Scene(sampler2D t) { return texture(t, uv); }
#endif

void main() {
    vec3 c = Scene(uScene).rgb;
#ifdef DOF
    float eye = EyeDepth(Depth(uv));
    float coc = clamp(uFocus.y * abs(eye - uFocus.x) / max(eye, 1e-3), 0.0, uFocus.z);
    c = mix(c, texture(uBlurred, uv).rgb, coc);
#endif
#ifdef AO
    c *= mix(1.0, texture(uOcclusion, uv).r, uOcclusionIntensity);
#endif
#ifdef BLOOM
    c += texture(uBloom, uv).rgb * uBloomColor;
#endif
#ifdef GRADING
    c = max(c, 0.0);
    c = uGain * (c + uLift * (1.0 - c));
#ifdef GAMMA
    c = pow(max(c, 0.0), uGammaInverse);
#else
    c = max(c, 0.0);
#endif
    c = (c - 0.5) * uContrastSaturation.x + 0.5;
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = mix(vec3(luma), c, uContrastSaturation.y) * uTint;
#endif
#ifdef VIGNETTE
    vec2 d = (uv - 0.5) * vec2(uVignette.z, 1.0);
    float dist = length(d) / length(vec2(uVignette.z, 1.0) * 0.5);
    float start = clamp(1.0 - uVignette.y * 1.5, 0.0, 0.99);
    c = mix(c, uVignetteColor, uVignette.x * smoothstep(start, 1.0, dist));
#endif
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

}  // namespace kestrune::shaders
