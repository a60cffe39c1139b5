// The sky as a mesh over the screen whose vertices carry the gradient's colour, so its pixels only
// interpolate (a software rasteriser pays for every power and square root per pixel, and the sky
// covers half of a fight's screen). Its rows run parallel to the horizon and crowd towards it,
// where the gradient bends sharply, with one row on the horizon itself, so the picture matches
// the per-pixel gradient to a level or two. Depends on math.h and libepoxy.
#pragma once

#include <epoxy/gl.h>

#include <vector>

#include "platform/math.h"

namespace kestrune {

// The triangles (in normalized device x, y, three corners each) covering the screen, for the
// camera of `inverseViewProjection` at `eye`. False when the horizon crosses the screen at more
// than 45 degrees or cannot be placed (the caller then shades the sky per pixel).
bool BuildSkyGrid(const Matrix4& inverseViewProjection, Vector3 eye, std::vector<Vector2>& triangles);

class SkyGrid {
public:
    SkyGrid() = default;
    ~SkyGrid();
    SkyGrid(const SkyGrid&) = delete;
    SkyGrid& operator=(const SkyGrid&) = delete;

    // Builds and draws the grid with the bound program; false (nothing drawn) when BuildSkyGrid
    // declines.
    bool Draw(const Matrix4& inverseViewProjection, Vector3 eye);

private:
    std::vector<Vector2> triangles_;
    GLuint vao_ = 0, vbo_ = 0;
};

}  // namespace kestrune
