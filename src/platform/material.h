// How a mesh renderer's surface looks: base colour (alpha below 1 draws blended, after the opaque
// scene), emissive colour added on top of lighting, a roughness-like shininess, an optional
// texture, and the unlit flag for sky-like things and glows. Depends on math.h and picture.h.
#pragma once

#include "platform/math.h"
#include "platform/picture.h"

namespace kestrune {

struct Material {
    Color baseColor = Color::White();
    Color emissive = Color::Black();  // rgb added after lighting; alpha unused
    float shininess = 0.2f;           // 0 matte .. 1 glossy: highlight size and strength
    PicturePtr texture;               // multiplied into baseColor through the mesh's uvs
    bool unlit = false;               // drawn in its colour alone: no light, shadow or fog

    bool transparent() const { return baseColor.a < 0.999f; }
};

}  // namespace kestrune
