// Meshes of the primitives content is built from, made at the size a part asks for and shared:
// every fighter, weapon and stage of a World draws from one cache, so a mesh of a given shape and
// size is built once. Depends on mesh_builder.h and content.h (PartShape, PropDef).
#pragma once

#include <map>
#include <tuple>
#include <vector>

#include "content/content.h"
#include "platform/mesh.h"

namespace kestrune {

class PartMeshes {
public:
    // The shape filling a box of `size`, centred on the origin.
    MeshPtr Get(PartShape shape, Vector3 size);
    // Props baked into one mesh, each at its pose and in its colour (vertex colours).
    MeshPtr Merge(const std::vector<PropDef>& props, const std::string& name);

private:
    MeshPtr Unit(PartShape shape);
    std::map<int, MeshPtr> units_;
    std::map<std::tuple<int, float, float, float>, MeshPtr> sized_;
};

}  // namespace kestrune
