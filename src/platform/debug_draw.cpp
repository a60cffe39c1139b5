// The debug-draw list.
#include "platform/debug_draw.h"

#include <cmath>
#include <utility>

namespace kestrune {

// Shapes and text pile up in four lists until Clear empties them; a box keeps centre, full size
// and rotation, and its corners are worked out on request. The two indices of an edge differ in
// one bit, so this table and Corners must share one numbering.
const int DebugDraw::kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7},   // along x
                                         {0, 2}, {1, 3}, {4, 6}, {5, 7},   // along y
                                         {0, 4}, {1, 5}, {2, 6}, {3, 7}};  // along z

void DebugDraw::WireBox(Vector3 center, Vector3 size, Quaternion rotation, Color color) {
    // Absolute sizes keep Corners' bit meaning: a negative size would swap the plus and minus
    // sides.
    boxes_.push_back({center, {std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)}, rotation, color});
}

void DebugDraw::Line(Vector3 from, Vector3 to, Color color) { lines_.push_back({from, to, color}); }

void DebugDraw::Point(Vector3 position, float size, Color color) {
    points_.push_back({position, std::fabs(size), color});
}

void DebugDraw::Text(std::string text, Color color) { texts_.push_back({std::move(text), color}); }

void DebugDraw::Clear() {
    boxes_.clear();
    lines_.clear();
    points_.clear();
    texts_.clear();
}

void DebugDraw::Corners(const DebugWireBox& box, Vector3 out[8]) {
    const Vector3 half = box.size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        // Index 5 is binary 101: +x, -y, +z.
        Vector3 local{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
        out[i] = box.center + box.rotation * local;
    }
}

}  // namespace kestrune
