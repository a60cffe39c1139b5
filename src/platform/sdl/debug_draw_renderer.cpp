// Debug wire drawing.
#include "platform/sdl/debug_draw_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/debug_draw.h"

namespace kestrune {

namespace {

// Vertices arrive in screen pixels, so the shader only rescales them and flips y: on a 1920x1080
// screen, pixel (0, 0) becomes (-1, 1) and pixel (1920, 1080) becomes (1, -1). Depth and w are
// constants because AddSegment has already clipped and done the perspective divide on the CPU.
const char* const kWireVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec4 aColor;
uniform vec2 uScreen;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* const kWireFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

struct Clip {
    float x, y, z, w;
};

// Multiplies by a column-major matrix, with the translation in elements 12 to 14. The result keeps
// its w undivided, since AddSegment has to clip before it divides.
Clip Project(const Matrix4& m, Vector3 p) {
    const float* a = m.m;
    return {a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12], a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13],
            a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14], a[3] * p.x + a[7] * p.y + a[11] * p.z + a[15]};
}

// Blends w along with the position: a cut point on a segment is only a straight interpolation in
// clip space, before the divide.
Clip Mix(Clip a, Clip b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

}  // namespace

DebugDrawRenderer::~DebugDrawRenderer() {
    // The zero checks cover an object whose Init never ran or failed at the shader; otherwise the
    // GL context must still be current here.
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool DebugDrawRenderer::Init(std::string& error) {
    if (!shader_.Build("debug wires", kWireVertex, kWireFragment, "", error)) return false;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Locations 0 and 1 must match the layout lines in kWireVertex. The buffer has no storage yet;
    // Draw allocates it with each upload.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
    return true;
}

// Clips the segment to the near plane (z >= -w in clip space), then lays a quad along it on the
// screen, reaching half a width past each end so the corners of a box close.
bool DebugDrawRenderer::AddSegment(Vector3 from, Vector3 to, Color color) {
    Clip a = Project(viewProjection_, from), b = Project(viewProjection_, to);
    // Signed distances to the near plane, negative in front of it on the viewer's side. With da =
    // -1 and db = 3, t is -1 / (-1 - 3) = 0.25, so the start moves a quarter of the way towards
    // the end. Once the both-negative case has returned, at most one end is cut and the divisor
    // cannot be zero.
    const float da = a.z + a.w, db = b.z + b.w;
    if (da < 0 && db < 0) return false;
    if (da < 0) a = Mix(a, b, da / (da - db));
    if (db < 0) b = Mix(b, a, db / (db - da));
    // A point on the near plane can still have a w close to zero, and the divide below would then
    // blow up.
    constexpr float kMinW = 1e-6f;
    if (a.w < kMinW || b.w < kMinW) return false;
    const float ax = (a.x / a.w * 0.5f + 0.5f) * width_, ay = (0.5f - a.y / a.w * 0.5f) * height_;
    const float bx = (b.x / b.w * 0.5f + 0.5f) * width_, by = (0.5f - b.y / b.w * 0.5f) * height_;
    float dx = bx - ax, dy = by - ay;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 1e-4f) {
        dx = dx / length * halfThickness_;
        dy = dy / length * halfThickness_;
    } else {
        dx = halfThickness_;  // seen end on: a square dot
        dy = 0;
    }
    // The normal is the along-vector turned by a quarter, so it is half a thickness long too. With
    // a half thickness of 1, a segment from (10, 20) to (30, 20) gives corners (9, 21), (9, 19),
    // (31, 19) and (31, 21): 22 pixels long and 2 wide.
    const float nx = -dy, ny = dx;
    auto v = [&](float x, float y) { return Vertex{x, y, color.r, color.g, color.b, color.a}; };
    Vertex p0 = v(ax - dx + nx, ay - dy + ny), p1 = v(ax - dx - nx, ay - dy - ny);
    Vertex p2 = v(bx + dx - nx, by + dy - ny), p3 = v(bx + dx + nx, by + dy + ny);
    vertices_.insert(vertices_.end(), {p0, p1, p2, p0, p2, p3});
    return true;
}

int DebugDrawRenderer::Draw(const DebugDraw& list, const Matrix4& viewProjection, int width, int height) {
    if (!list.hasShapes() || width <= 0 || height <= 0) return 0;
    viewProjection_ = viewProjection;
    width_ = float(width);
    height_ = float(height);
    // Two pixels at 1080 lines, never under one and a half.
    halfThickness_ = std::max(0.75f, height_ / 1080.0f);
    vertices_.clear();
    int segments = 0;
    Vector3 corners[8];
    for (const DebugWireBox& box : list.boxes()) {
        DebugDraw::Corners(box, corners);
        for (const auto& edge : DebugDraw::kBoxEdges)
            segments += AddSegment(corners[edge[0]], corners[edge[1]], box.color) ? 1 : 0;
    }
    for (const DebugLine& line : list.lines()) segments += AddSegment(line.from, line.to, line.color) ? 1 : 0;
    // The size is the full length of each arm: 0.5 reaches 0.25 to either side of the point along
    // each world axis.
    for (const DebugPoint& point : list.points()) {
        const float h = point.size * 0.5f;
        const Vector3 axes[3] = {{h, 0, 0}, {0, h, 0}, {0, 0, h}};
        for (Vector3 axis : axes)
            segments += AddSegment(point.position - axis, point.position + axis, point.color) ? 1 : 0;
    }
    // The list can have shapes and still yield no vertices, when every segment was rejected by
    // AddSegment. Returning here leaves the GL state untouched.
    if (vertices_.empty()) return 0;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    shader_.Use();
    shader_.Set("uScreen", width_, height_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size()));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Clearing the depth buffer obeys this mask, so leaving it off would keep old depth values
    // through the next clear.
    glDepthMask(GL_TRUE);
    return segments;
}

}  // namespace kestrune
