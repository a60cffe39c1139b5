// Draws a mesh with a material at its object's world transform (LocalToWorld, read every frame, so
// an animated hierarchy moves). Drawn only while enabled and its object is active in the hierarchy.
// Depends on component.h, mesh.h and material.h.
#pragma once

#include "platform/component.h"
#include "platform/material.h"
#include "platform/mesh.h"

namespace kestrune {

class MeshRenderer : public Component {
    KESTRUNE_COMPONENT(MeshRenderer)
public:
    MeshPtr mesh;
    Material material;
    bool castShadows = true;
    bool receiveShadows = true;
    bool enabled = true;

    // Material values as reflected fields ("color", "emissive", "shininess", "unlit").
    Color color() const { return material.baseColor; }
    void SetColor(Color c) { material.baseColor = c; }
    Color emissive() const { return material.emissive; }
    void SetEmissive(Color c) { material.emissive = c; }
    float shininess() const { return material.shininess; }
    void SetShininess(float s) { material.shininess = s; }
    bool unlit() const { return material.unlit; }
    void SetUnlit(bool u) { material.unlit = u; }
};

}  // namespace kestrune
