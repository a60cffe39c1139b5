// Unit primitives scaled to size, cached.
#include "content/part_mesh.h"

#include "platform/mesh_builder.h"

namespace kestrune {

// The mesh is built on the first request for a shape and then handed out again from units_. Get
// and Merge use a part's size directly as the scale, so a shape added here must span 1 on each
// axis around the origin.
MeshPtr PartMeshes::Unit(PartShape shape) {
    auto it = units_.find(int(shape));
    if (it != units_.end()) return it->second;
    MeshPtr m;
    // Low polygon counts: a fighter has two dozen of these and a fight two fighters.
    switch (shape) {
        case PartShape::Box: m = MakeBox(Vector3::One()); break;
        case PartShape::Sphere: m = MakeSphere(0.5f, 14, 10); break;
        // The capsule comes 2 high and 1 wide, so y is halved to fit.
        case PartShape::Capsule:
            m = MergeMeshes({{MakeCapsule(0.5f, 2.0f, 12, 4), Matrix4::TRS({}, Quaternion::Identity(), {1, 0.5f, 1})}},
                            "capsule");
            break;
        case PartShape::Cylinder: m = MakeCylinder(0.5f, 1.0f, 14); break;
        case PartShape::Cone: m = MakeCone(0.5f, 1.0f, 14); break;
        // Outer radius is 0.4 + 0.1 = 0.5, but the tube is 0.2 thick, so y is stretched by 5 to
        // reach 1.
        case PartShape::Torus:
            m = MergeMeshes({{MakeTorus(0.4f, 0.1f, 20, 8), Matrix4::TRS({}, Quaternion::Identity(), {1, 5, 1})}},
                            "torus");
            break;
    }
    units_[int(shape)] = m;
    return m;
}

MeshPtr PartMeshes::Get(PartShape shape, Vector3 size) {
    // The key compares floats exactly: 1.0 and 1.0001 give two meshes.
    auto key = std::make_tuple(int(shape), size.x, size.y, size.z);
    auto it = sized_.find(key);
    if (it != sized_.end()) return it->second;
    MeshPtr m =
        MergeMeshes({{Unit(shape), Matrix4::TRS({}, Quaternion::Identity(), size)}}, std::string(PartShapeName(shape)));
    sized_[key] = m;
    return m;
}

// Nothing is cached here, so each call bakes a new mesh.
MeshPtr PartMeshes::Merge(const std::vector<PropDef>& props, const std::string& name) {
    std::vector<MeshPart> parts;
    parts.reserve(props.size());
    for (const PropDef& p : props)
        parts.push_back({Unit(p.shape), Matrix4::TRS(p.position, Quaternion::Euler(p.rotation), p.size), p.color});
    return MergeMeshes(parts, name);
}

}  // namespace kestrune
