// The debug-draw list: wire boxes, lines and points in world space and text lines for a panel at
// the top left of the screen, written by the game during a frame and drawn by the window at the
// frame's end. The World empties it at the start of every frame, so whoever draws rebuilds it each
// frame and nothing lingers once they stop. Headless it is only kept. Depends on math.h.
#pragma once

#include <string>
#include <vector>

#include "platform/math.h"

namespace kestrune {

struct DebugWireBox {
    Vector3 center;       // world
    Vector3 size;         // world, full edge lengths
    Quaternion rotation;  // world
    Color color;
};

struct DebugLine {
    Vector3 from, to;  // world
    Color color;
};

// Drawn as a cross of three world-axis lines, each `size` long.
struct DebugPoint {
    Vector3 position;  // world
    float size = 0.2f;
    Color color;
};

struct DebugTextLine {
    std::string text;
    Color color;
};

class DebugDraw {
public:
    void WireBox(Vector3 center, Vector3 size, Quaternion rotation, Color color);
    void Line(Vector3 from, Vector3 to, Color color);
    void Point(Vector3 position, float size, Color color);
    void Text(std::string text, Color color = Color::White());
    void Clear();

    bool empty() const { return !hasShapes() && texts_.empty(); }
    bool hasShapes() const { return !boxes_.empty() || !lines_.empty() || !points_.empty(); }

    const std::vector<DebugWireBox>& boxes() const { return boxes_; }
    const std::vector<DebugLine>& lines() const { return lines_; }
    const std::vector<DebugPoint>& points() const { return points_; }
    const std::vector<DebugTextLine>& texts() const { return texts_; }

    // The eight corners of a box, bit 0 of the index +x, bit 1 +y, bit 2 +z.
    static void Corners(const DebugWireBox& box, Vector3 out[8]);
    // The twelve edges as pairs of corner indices.
    static const int kBoxEdges[12][2];

private:
    std::vector<DebugWireBox> boxes_;
    std::vector<DebugLine> lines_;
    std::vector<DebugPoint> points_;
    std::vector<DebugTextLine> texts_;
};

}  // namespace kestrune
