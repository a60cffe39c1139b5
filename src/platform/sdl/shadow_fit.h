// Axis-aligned bounds and the fitting of the directional shadow map: an orthographic light view
// that covers what the camera sees within the shadow distance, deep enough towards the light to
// take in every shadow caster. Depends on math.h.
#pragma once

#include "platform/math.h"

namespace kestrune {

struct Bounds {
    Vector3 min{1e30f, 1e30f, 1e30f};
    Vector3 max{-1e30f, -1e30f, -1e30f};

    bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    void Add(Vector3 p);
    void Add(const Bounds& b);
    Bounds Intersect(const Bounds& b) const;
    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 Corner(int i) const { return {i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z}; }
};

// The world bounds of local bounds moved by `m`.
Bounds TransformBounds(const Matrix4& m, Vector3 localMin, Vector3 localMax);

// The bounds of the part of a view frustum between the near plane and `distance`, from the
// inverse of (projection x view).
Bounds FrustumSliceBounds(const Matrix4& inverseViewProjection, float nearZ, float farZ, float distance);

// False when there is nothing to shadow. `lightDir` is the way the light travels.
bool FitShadowFrustum(Vector3 lightDir, const Bounds& casters, const Bounds& focus, Matrix4& lightViewProjection);

// True when the bounds lie at least partly inside the clip volume of `viewProjection`.
bool BoundsVisible(const Matrix4& viewProjection, const Bounds& b);

}  // namespace kestrune
