// The horizon-following sky mesh.
#include "platform/sdl/sky_grid.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {

constexpr int kColumns = 16;
constexpr int kRowsPerUnit = 12;  // rows on each side of the horizon per screen half-height of offset

}  // namespace

bool BuildSkyGrid(const Matrix4& inverseViewProjection, Vector3 eye, std::vector<Vector2>& triangles) {
    triangles.clear();
    // The far-plane point under normalized (x, y) is M (x, y, 1, 1), homogeneous and linear in x
    // and y; the view ray there is level where its y equals the eye's: g(x, y) = 0, a line.
    const float* m = inverseViewProjection.m;  // column-major: element (row, col) is m[col * 4 + row]
    const float a = m[1] - eye.y * m[3];
    const float b = m[5] - eye.y * m[7];
    const float c = m[9] + m[13] - eye.y * (m[11] + m[15]);
    if (!(std::fabs(b) > std::fabs(a)) || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) return false;
    auto horizon = [&](float x) { return -(a * x + c) / b; };
    const float h0 = horizon(-1), h1 = horizon(1);
    // Offsets from the horizon that reach the screen's bottom and top in every column.
    const float below = -1 - std::max(h0, h1), above = 1 - std::min(h0, h1);
    if (!std::isfinite(below) || !std::isfinite(above)) return false;
    std::vector<float> offsets;
    auto side = [&](float reach) {
        if (reach == 0) return;
        const int rows = std::max(1, int(std::ceil(std::fabs(reach) * kRowsPerUnit)));
        for (int k = 1; k <= rows; ++k) {
            float u = float(k) / float(rows);
            offsets.push_back(reach * u * u);  // quadratic: dense at the horizon
        }
    };
    offsets.push_back(0);
    if (below < 0) side(below);
    if (above > 0) side(above);
    std::sort(offsets.begin(), offsets.end());
    // Rows wholly off the screen are dropped, but the first one beyond each edge is kept.
    size_t first = 0, last = offsets.size() - 1;
    while (first + 1 < offsets.size() && offsets[first + 1] <= below) ++first;
    while (last > 0 && offsets[last - 1] >= above) --last;
    if (first >= last) return false;
    triangles.reserve((last - first) * kColumns * 6);
    for (size_t r = first; r < last; ++r)
        for (int col = 0; col < kColumns; ++col) {
            float x0 = -1 + 2 * float(col) / kColumns, x1 = -1 + 2 * float(col + 1) / kColumns;
            Vector2 p00{x0, horizon(x0) + offsets[r]}, p10{x1, horizon(x1) + offsets[r]};
            Vector2 p01{x0, horizon(x0) + offsets[r + 1]}, p11{x1, horizon(x1) + offsets[r + 1]};
            triangles.insert(triangles.end(), {p00, p10, p11, p00, p11, p01});
        }
    return true;
}

SkyGrid::~SkyGrid() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool SkyGrid::Draw(const Matrix4& inverseViewProjection, Vector3 eye) {
    if (!BuildSkyGrid(inverseViewProjection, eye, triangles_)) return false;
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vector2), nullptr);
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // A fresh store each frame, so the draw never waits on the previous frame's use of it.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(triangles_.size() * sizeof(Vector2)), triangles_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(triangles_.size()));
    return true;
}

}  // namespace kestrune
