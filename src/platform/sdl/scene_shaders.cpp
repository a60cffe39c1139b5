// The 3D shaders. Lighting is Blinn-Phong in the colours as given (no gamma conversion), so a
// material lit head-on by a white light of intensity 1 shows its own colour.
#include "platform/sdl/scene_shaders.h"

namespace kestrune::shaders {

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadowPos;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = mat3(uNormalMatrix) * aNormal;
    vUv = vec2(aUv.x, 1.0 - aUv.y);
    vColor = aColor;
    vShadowPos = uShadowMatrix * world;
    gl_Position = uViewProjection * world;
}
)";

// One source, compiled per combination of the features a draw uses (TEXTURE, UNLIT, SHADOW,
// FOG_LINEAR / FOG_EXP / FOG_EXP2, EXTRA_LIGHTS): a software rasteriser runs both sides of every
// branch, so a feature switched off by a uniform would still cost its texture reads and maths.
const char* const kMeshFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadowPos;
uniform vec4 uBaseColor;
uniform vec3 uEmissive;
uniform float uShininess;
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec3 uLightDir[4];     // the way the light travels
uniform vec3 uLightColor[4];   // colour x intensity; light 0 casts the shadows
uniform sampler2DShadow uShadowMap;  // depth, compared and filtered
uniform float uShadowStrength;
uniform vec3 uFogColor;
uniform vec3 uFogParams;       // start, end, density
out vec4 fragColor;

#ifdef SHADOW
// Bilinear percentage-closer filtering, a 2 x 2 texel soft edge, in one filtered comparison: the
// same picture as four compared point reads mixed by hand, at a fraction of their cost in software.
// Beyond the map's sides the border (depth 1) reads as lit, and so does what lies past its far end.
float Shadow() {
    vec3 p = vShadowPos.xyz;  // an orthographic light: w is 1
    float lit = p.z >= 1.0 ? 1.0 : texture(uShadowMap, p);
    return mix(1.0, lit, uShadowStrength);
}
#endif

void main() {
    vec4 base = uBaseColor * vColor;
#ifdef TEXTURE
    base *= texture(uTexture, vUv);
#endif
#ifdef UNLIT
    fragColor = vec4(base.rgb + uEmissive, base.a);
#else
    vec3 n = normalize(vNormal);
    float specStrength = 0.6 * uShininess;
    float exponent = mix(4.0, 96.0, uShininess);
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 diffuse = uAmbient;
    vec3 specular = vec3(0.0);
    if (uLightCount > 0) {
        vec3 l = -uLightDir[0];
        float ndl = dot(n, l);
        if (ndl > 0.0) {
#ifdef SHADOW
            float shadow = Shadow();
#else
            float shadow = 1.0;
#endif
            diffuse += uLightColor[0] * (ndl * shadow);
            if (specStrength > 0.0)
                specular += uLightColor[0] * (pow(max(dot(n, normalize(l + v)), 0.0), exponent) * specStrength * shadow);
        }
    }
#ifdef EXTRA_LIGHTS
    for (int i = 1; i < uLightCount; ++i) {
        vec3 l = -uLightDir[i];
        float ndl = max(dot(n, l), 0.0);
        diffuse += uLightColor[i] * ndl;
        if (specStrength > 0.0 && ndl > 0.0)
            specular += uLightColor[i] * (pow(max(dot(n, normalize(l + v)), 0.0), exponent) * specStrength);
    }
#endif
    vec3 color = base.rgb * diffuse + specular + uEmissive;
#if defined(FOG_LINEAR) || defined(FOG_EXP) || defined(FOG_EXP2)
    float d = length(uCameraPos - vWorldPos);
#if defined(FOG_LINEAR)
    float f = clamp((uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
#elif defined(FOG_EXP)
    float f = exp(-uFogParams.z * d);
#else
    float f = exp(-(uFogParams.z * d) * (uFogParams.z * d));
#endif
    color = mix(uFogColor, color, f);
#endif
    fragColor = vec4(color, base.a);
#endif
}
)";

// A full-screen triangle on the far plane: drawn after the opaque meshes, it shades only the
// pixels they left uncovered.
const char* const kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
out vec4 vFar;  // the far-plane point under the pixel, homogeneous: linear over the screen
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vec4 clip = vec4(p * 2.0 - 1.0, 1.0, 1.0);
    vFar = uInverseViewProjection * clip;
    gl_Position = clip;
}
)";

const char* const kSkyFragment = R"(
in vec4 vFar;
uniform vec3 uCameraPos;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vFar.xyz / vFar.w - uCameraPos);
    bool up = dir.y >= 0.0;
    float t = pow(abs(dir.y), up ? 0.6 : 0.45);
    fragColor = vec4(mix(uSkyHorizon, up ? uSkyTop : uSkyBottom, t), 1.0);
}
)";

// The same gradient worked out at the corners of the sky grid (sky_grid.h), the pixels between
// only interpolating it.
const char* const kSkyGridVertex = R"(
layout(location = 0) in vec2 aPosition;  // normalized device x, y
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPos;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
out vec3 vColor;
void main() {
    vec4 clip = vec4(aPosition, 1.0, 1.0);
    vec4 far = uInverseViewProjection * clip;
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    bool up = dir.y >= 0.0;
    float t = pow(abs(dir.y), up ? 0.6 : 0.45);
    vColor = mix(uSkyHorizon, up ? uSkyTop : uSkyBottom, t);
    gl_Position = clip;
}
)";

const char* const kSkyGridFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uLightModelViewProjection;
void main() { gl_Position = uLightModelViewProjection * vec4(aPosition, 1.0); }
)";

const char* const kShadowFragment = R"(
void main() {}
)";

}  // namespace kestrune::shaders
