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

const char* const kMeshFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadowPos;
uniform vec4 uBaseColor;
uniform vec3 uEmissive;
uniform float uShininess;
uniform int uUnlit;
uniform int uHasTexture;
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec3 uLightDir[4];     // the way the light travels
uniform vec3 uLightColor[4];   // colour x intensity
uniform int uShadowLight;      // 0 when light 0 casts shadows, -1 for none
uniform int uReceiveShadows;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform int uFogMode;          // 0 off, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogColor;
uniform vec3 uFogParams;       // start, end, density
out vec4 fragColor;

float Shadow() {
    vec3 p = vShadowPos.xyz;  // an orthographic light: w is 1
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // One bilinear comparison: a 2 x 2 texel soft edge.
    return mix(1.0, texture(uShadowMap, p), uShadowStrength);
}

void main() {
    vec4 base = uBaseColor * vColor;
    if (uHasTexture != 0) base *= texture(uTexture, vUv);
    if (uUnlit != 0) {
        fragColor = vec4(base.rgb + uEmissive, base.a);
        return;
    }
    vec3 n = normalize(vNormal);
    float specStrength = 0.6 * uShininess;
    float exponent = mix(4.0, 96.0, uShininess);
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 diffuse = uAmbient;
    vec3 specular = vec3(0.0);
    // Light 0 in straight-line code (it may cast shadows; shadow lookups only where it lights),
    // the rare others in a loop.
    if (uLightCount > 0) {
        vec3 l = -uLightDir[0];
        float ndl = dot(n, l);
        if (ndl > 0.0) {
            float shadow = (uShadowLight == 0 && uReceiveShadows != 0) ? Shadow() : 1.0;
            diffuse += uLightColor[0] * (ndl * shadow);
            if (specStrength > 0.0)
                specular += uLightColor[0] * (pow(max(dot(n, normalize(l + v)), 0.0), exponent) * specStrength * shadow);
        }
    }
    for (int i = 1; i < uLightCount; ++i) {
        vec3 l = -uLightDir[i];
        float ndl = max(dot(n, l), 0.0);
        diffuse += uLightColor[i] * ndl;
        if (specStrength > 0.0 && ndl > 0.0)
            specular += uLightColor[i] * (pow(max(dot(n, normalize(l + v)), 0.0), exponent) * specStrength);
    }
    vec3 color = base.rgb * diffuse + specular + uEmissive;
    if (uFogMode != 0) {
        float d = length(uCameraPos - vWorldPos);
        float f;
        if (uFogMode == 1) f = clamp((uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
        else if (uFogMode == 2) f = exp(-uFogParams.z * d);
        else f = exp(-(uFogParams.z * d) * (uFogParams.z * d));
        color = mix(uFogColor, color, f);
    }
    fragColor = vec4(color, base.a);
}
)";

// A full-screen triangle on the far plane: drawn after the opaque meshes, it shades only the
// pixels they left uncovered.
const char* const kSkyVertex = R"(
out vec2 uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec2 uv;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPos;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProjection * vec4(uv * 2.0 - 1.0, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    vec3 c = dir.y >= 0.0 ? mix(uSkyHorizon, uSkyTop, pow(dir.y, 0.6))
                          : mix(uSkyHorizon, uSkyBottom, pow(-dir.y, 0.45));
    fragColor = vec4(c, 1.0);
}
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
