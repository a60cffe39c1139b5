// An OpenGL shader program built from GLSL 3.30 sources, with compile and link errors reported as
// text, uniform locations looked up once by name, and `#define` lines put in front so one source
// serves several variants. Depends on libepoxy and a current OpenGL 3.3 context.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

#include "platform/math.h"

namespace kestrune {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;

    // `defines` is a block of "#define NAME" lines placed after the version line.
    bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource,
               const std::string& defines, std::string& error);
    bool valid() const { return program_ != 0; }
    void Use() const { glUseProgram(program_); }

    GLint Location(const char* uniform);  // -1 when the program does not use it; pass literals
    void Set(const char* uniform, int v) { glUniform1i(Location(uniform), v); }
    void Set(const char* uniform, float v) { glUniform1f(Location(uniform), v); }
    void Set(const char* uniform, float x, float y) { glUniform2f(Location(uniform), x, y); }
    void Set(const char* uniform, Vector3 v) { glUniform3f(Location(uniform), v.x, v.y, v.z); }
    void Set(const char* uniform, float x, float y, float z, float w) { glUniform4f(Location(uniform), x, y, z, w); }
    void Set(const char* uniform, Color c) { glUniform4f(Location(uniform), c.r, c.g, c.b, c.a); }
    void SetRgb(const char* uniform, Color c) { glUniform3f(Location(uniform), c.r, c.g, c.b); }
    void Set(const char* uniform, const Matrix4& m) { glUniformMatrix4fv(Location(uniform), 1, GL_FALSE, m.m); }
    void SetVec3Array(const char* uniform, const float* xyz, int count) { glUniform3fv(Location(uniform), count, xyz); }

private:
    void Release();
    GLuint program_ = 0;
    std::string name_;
    // Keyed by the name's address: callers pass string literals, so no text is hashed per call.
    std::unordered_map<const char*, GLint> locations_;
};

// A vertex array with no buffers: the full-screen passes make their triangle from gl_VertexID.
class FullScreenTriangle {
public:
    FullScreenTriangle();
    ~FullScreenTriangle();
    FullScreenTriangle(const FullScreenTriangle&) = delete;
    FullScreenTriangle& operator=(const FullScreenTriangle&) = delete;
    void Draw() const;

private:
    GLuint vao_ = 0;
};

// The vertex shader of every full-screen pass: `uv` runs 0..1 over the target.
extern const char* const kFullScreenVertexShader;

}  // namespace kestrune
