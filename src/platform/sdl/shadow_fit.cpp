// Bounds arithmetic and the light frustum.
#include "platform/sdl/shadow_fit.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

// Axis-aligned boxes are grown, moved and tested here to place the shadow map and cull what lies
// outside a view. FrustumSliceBounds and TransformBounds produce world boxes, and FitShadowFrustum
// turns a caster box and a focus box into a light matrix. BoundsVisible tests a box against such a
// matrix. A box starts inverted (min above max), which counts as empty, so the first point added
// sets both ends.
void Bounds::Add(Vector3 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void Bounds::Add(const Bounds& b) {
    if (b.empty()) return;
    Add(b.min);
    Add(b.max);
}

// Disjoint boxes give min above max on some axis, which empty() reports, so no separate overlap
// test is needed.
Bounds Bounds::Intersect(const Bounds& b) const {
    Bounds r;
    r.min = {std::max(min.x, b.min.x), std::max(min.y, b.min.y), std::max(min.z, b.min.z)};
    r.max = {std::min(max.x, b.max.x), std::min(max.y, b.max.y), std::min(max.z, b.max.z)};
    return r;
}

Bounds TransformBounds(const Matrix4& m, Vector3 localMin, Vector3 localMax) {
    Bounds local;
    local.Add(localMin);
    local.Add(localMax);
    Bounds out;
    // A rotation can make any corner the extreme one, so all eight are moved, not just min and
    // max.
    for (int i = 0; i < 8; ++i) out.Add(m.MultiplyPoint(local.Corner(i)));
    return out;
}

Bounds FrustumSliceBounds(const Matrix4& inverseViewProjection, float nearZ, float farZ, float distance) {
    // The slice's far plane in normalized depth: perspective depth of `distance`.
    float d = std::clamp(distance, nearZ, farZ);
    // Depth is not linear: with near 1, far 100 and distance 10 this gives about 0.82, while the
    // near plane gives -1 and the far plane 1.
    float ndcFar = (farZ + nearZ) / (farZ - nearZ) - (2 * farZ * nearZ) / ((farZ - nearZ) * d);
    Bounds b;
    for (int i = 0; i < 8; ++i) {
        float x = i & 1 ? 1.0f : -1.0f, y = i & 2 ? 1.0f : -1.0f, z = i & 4 ? ndcFar : -1.0f;
        const float* m = inverseViewProjection.m;
        float wx = m[0] * x + m[4] * y + m[8] * z + m[12];
        float wy = m[1] * x + m[5] * y + m[9] * z + m[13];
        float wz = m[2] * x + m[6] * y + m[10] * z + m[14];
        float ww = m[3] * x + m[7] * y + m[11] * z + m[15];
        if (std::fabs(ww) < 1e-12f) continue;
        b.Add(Vector3{wx / ww, wy / ww, wz / ww});
    }
    return b;
}

bool FitShadowFrustum(Vector3 lightDir, const Bounds& casters, const Bounds& focus, Matrix4& lightViewProjection) {
    if (focus.empty() || casters.empty() || lightDir.SqrMagnitude() < 1e-12f) return false;
    Vector3 dir = lightDir.Normalized();
    // LookAt needs an up vector that is not parallel to the view direction, so a nearly vertical
    // light uses z.
    Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
    Vector3 c = focus.center();
    Matrix4 view = Matrix4::LookAt(c - dir, c, up);
    Bounds f, all;
    for (int i = 0; i < 8; ++i) f.Add(view.MultiplyPoint(focus.Corner(i)));
    for (int i = 0; i < 8; ++i) all.Add(view.MultiplyPoint(casters.Corner(i)));
    // Eye space looks down -z: near is the largest z. Casters between the light and the focus
    // region stretch the near side.
    float nearZ = -std::max(f.max.z, all.max.z) - 0.5f;
    // Only the focus sets the far side, as casters beyond it cannot shade it. With focus z from
    // -11 to 9 and casters up to 29, near is -29.5 and far 11.5.
    float farZ = -f.min.z + 0.5f;
    float pad = 0.02f * std::max(f.max.x - f.min.x, f.max.y - f.min.y);
    Matrix4 proj = Matrix4::Orthographic(f.min.x - pad, f.max.x + pad, f.min.y - pad, f.max.y + pad, nearZ, farZ);
    lightViewProjection = proj * view;
    return true;
}

bool BoundsVisible(const Matrix4& vp, const Bounds& b) {
    if (b.empty()) return false;
    // Outside when all eight corners lie beyond the same clip plane.
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        Vector3 p = b.Corner(i);
        const float* m = vp.m;
        float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        // Comparing with w before any division keeps corners behind the eye on the correct side. A
        // box near a frustum corner may pass though it is outside, which costs a draw but loses
        // nothing.
        outside[0] += x < -w;
        outside[1] += x > w;
        outside[2] += y < -w;
        outside[3] += y > w;
        outside[4] += z < -w;
        outside[5] += z > w;
    }
    for (int k : outside)
        if (k == 8) return false;
    return true;
}

}  // namespace kestrune
