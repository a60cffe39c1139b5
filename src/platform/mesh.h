// A triangle mesh held in memory: positions, normals, optional texture coordinates and vertex
// colours, and indices (three per triangle, wound so that the cross product of the first two edges
// points out of the surface). Shared, immutable once built (see mesh_builder.h); the window build
// keeps one GPU copy per mesh. Depends on math.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace kestrune {

struct Mesh {
    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;   // one per position
    std::vector<Vector2> uvs;       // one per position, or empty
    std::vector<Color> colors;      // one per position, or empty (white); multiplied into the material
    std::vector<uint32_t> indices;  // triangle list
    Vector3 boundsMin, boundsMax;   // local axis-aligned bounds (RecalculateBounds)
    // The triangles enclose a volume: seen from outside, an inward-facing triangle is never the
    // nearest surface, so depth-only passes may skip them. Set by the solid shapes and by Merge
    // when every part is closed; a plane or a hand-made mesh keeps both sides.
    bool closed = false;

    void RecalculateBounds();
    // False with a reason for mismatched array sizes or an index past the vertices.
    bool Validate(std::string& error) const;
    size_t triangleCount() const { return indices.size() / 3; }
};

using MeshPtr = std::shared_ptr<const Mesh>;

}  // namespace kestrune
