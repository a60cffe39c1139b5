// Mesh bounds and validation.
#include "platform/mesh.h"

#include <algorithm>

namespace kestrune {

// Computes a mesh's bounding box and checks that its arrays fit together. Neither method calls the
// other, and the bounds are a stored copy, so they must be recalculated after positions change.
void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        boundsMin = boundsMax = Vector3::Zero();
        return;
    }
    // Starting from a real vertex, not from zero, keeps the origin out of the box of a mesh that
    // lies away from it.
    boundsMin = boundsMax = positions[0];
    for (const Vector3& p : positions) {
        boundsMin = {std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y), std::min(boundsMin.z, p.z)};
        boundsMax = {std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y), std::max(boundsMax.z, p.z)};
    }
}

// Stops at the first problem, and leaves error untouched on success. Each failing return uses the
// comma operator to assign the message and then yield false.
bool Mesh::Validate(std::string& error) const {
    const std::string who = "mesh \"" + name + "\": ";
    if (normals.size() != positions.size())
        return error = who + std::to_string(normals.size()) + " normals for " + std::to_string(positions.size()) +
                       " positions",
               false;
    if (!uvs.empty() && uvs.size() != positions.size())
        return error = who + std::to_string(uvs.size()) + " uvs for " + std::to_string(positions.size()) + " positions",
               false;
    if (!colors.empty() && colors.size() != positions.size())
        return error = who + std::to_string(colors.size()) + " colours for " + std::to_string(positions.size()) +
                       " positions",
               false;
    if (indices.size() % 3 != 0)
        return error = who + std::to_string(indices.size()) + " indices is not a whole number of triangles", false;
    // Indices are unsigned, so this upper check covers the whole range.
    for (uint32_t i : indices)
        if (i >= positions.size())
            return error = who + "index " + std::to_string(i) + " past the " + std::to_string(positions.size()) +
                           " vertices",
                   false;
    return true;
}

}  // namespace kestrune
