// Meshes built from code: the primitive shapes fighters, stages and effects are assembled from,
// and Merge, which bakes several transformed (and coloured) parts into one mesh so a whole prop
// draws at once. Every shape is centred on the origin with y up. Depends on mesh.h.
#pragma once

#include <string>
#include <vector>

#include "platform/mesh.h"

namespace kestrune {

MeshPtr MakeBox(Vector3 size = Vector3::One());
MeshPtr MakeSphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Height is the full length along y including both caps (at least 2 x radius).
MeshPtr MakeCapsule(float radius = 0.5f, float height = 2.0f, int segments = 16, int capRings = 6);
MeshPtr MakeCylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
// Base at y = -height / 2, tip at +height / 2.
MeshPtr MakeCone(float radius = 0.5f, float height = 1.0f, int segments = 24);
// Lies in the x-z plane around the y axis.
MeshPtr MakeTorus(float majorRadius = 0.5f, float minorRadius = 0.15f, int majorSegments = 24, int minorSegments = 12);
// In the x-z plane facing +y; uvs 0..1 over the whole plane.
MeshPtr MakePlane(float width = 10.0f, float depth = 10.0f, int subdivisions = 1);

struct MeshPart {
    MeshPtr mesh;
    Matrix4 transform;             // part space -> merged mesh space
    Color color = Color::White();  // baked into the vertex colours
};
// Null parts are skipped. A negative-determinant transform keeps the triangles facing outwards.
MeshPtr MergeMeshes(const std::vector<MeshPart>& parts, std::string name = "merged");

}  // namespace kestrune
