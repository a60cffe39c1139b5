// Draws the wire shapes of the debug-draw list over the finished 3D picture: boxes, lines and
// point crosses projected through the scene's camera, as screen-space quads a couple of pixels
// wide (the width wide GL lines would have is up to the driver), blended, with no depth test so
// nothing hides them. Depends on debug_draw.h, gl_shader.h and a current OpenGL 3.3 context.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/sdl/gl_shader.h"

namespace kestrune {

class DebugDraw;

class DebugDrawRenderer {
public:
    DebugDrawRenderer() = default;
    ~DebugDrawRenderer();
    DebugDrawRenderer(const DebugDrawRenderer&) = delete;
    DebugDrawRenderer& operator=(const DebugDrawRenderer&) = delete;
    bool Init(std::string& error);

    // Draws into the bound framebuffer of `width` x `height` pixels; returns the number of line
    // segments drawn (0, with no GL call, when the list has no shapes).
    int Draw(const DebugDraw& list, const Matrix4& viewProjection, int width, int height);

private:
    struct Vertex {
        float x, y;  // screen pixels, top-left origin
        float r, g, b, a;
    };
    bool AddSegment(Vector3 from, Vector3 to, Color color);

    ShaderProgram shader_;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<Vertex> vertices_;
    Matrix4 viewProjection_;
    float width_ = 1, height_ = 1, halfThickness_ = 1;
};

}  // namespace kestrune
