// Shader compilation and the full-screen triangle.
#include "platform/sdl/gl_shader.h"

#include <utility>
#include <vector>

namespace kestrune {

namespace {

// Compiles and links GLSL into programs, keeps their uniform locations, and draws the triangle
// used by full-screen passes. Build puts the version and defines in front of both sources, runs
// each through Compile, and links the two shaders into one program. Failures at any stage come
// back as text, with the driver's log added for compile and link errors. A ShaderProgram owns its
// GL program and can be moved but not copied. A current GL context is needed throughout, including
// in the destructors.
std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return "(no log)";
    std::vector<char> text(size_t(length) + 1, '\0');
    if (isProgram) glGetProgramInfoLog(object, length, nullptr, text.data());
    else glGetShaderInfoLog(object, length, nullptr, text.data());
    return text.data();
}

// Returns a shader the caller must delete, or 0 with `error` set and nothing left to free.
GLuint Compile(GLenum kind, const std::string& source, const std::string& what, std::string& error) {
    GLuint shader = glCreateShader(kind);
    if (!shader) {
        error = what + ": glCreateShader failed";
        return 0;
    }
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = what + " does not compile: " + InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// IDs 0, 1 and 2 give p = (0,0), (2,0) and (0,2), so corners at (-1,-1), (3,-1) and (-1,3). One
// oversized triangle covers the whole target, and `uv` runs 0..1 over the part that is visible.
const char* const kFullScreenVertexShader = R"(
out vec2 uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

ShaderProgram::~ShaderProgram() { Release(); }

// Leaves 0 in the source, so its destructor does not delete the program that moved here.
ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept
    : program_(std::exchange(other.program_, 0)),
      name_(std::move(other.name_)),
      locations_(std::move(other.locations_)) {}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    if (this != &other) {
        Release();
        program_ = std::exchange(other.program_, 0);
        name_ = std::move(other.name_);
        locations_ = std::move(other.locations_);
    }
    return *this;
}

// Locations belong to one linked program, so they are dropped with it.
void ShaderProgram::Release() {
    if (program_) glDeleteProgram(program_);
    program_ = 0;
    locations_.clear();
}

// The old program is released first, so after a failed Build valid() is false.
bool ShaderProgram::Build(const std::string& name, const char* vertexSource, const char* fragmentSource,
                          const std::string& defines, std::string& error) {
    Release();
    name_ = name;
    // GLSL wants #version ahead of everything else. The #line restarts the count, so line numbers
    // in errors do not shift with the number of defines.
    const std::string head = "#version 330 core\n" + defines + "\n#line 1\n";
    GLuint vs = Compile(GL_VERTEX_SHADER, head + vertexSource, "shader \"" + name + "\" (vertex)", error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, head + fragmentSource, "shader \"" + name + "\" (fragment)", error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The program keeps attached shaders alive; deleting them here means they go when it does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "shader \"" + name + "\" does not link: " + InfoLog(program, true);
        glDeleteProgram(program);
        return false;
    }
    program_ = program;
    return true;
}

GLint ShaderProgram::Location(const char* uniform) {
    auto it = locations_.find(uniform);
    if (it != locations_.end()) return it->second;
    GLint loc = glGetUniformLocation(program_, uniform);
    // A -1 is cached too; glUniform calls ignore that location, so setting an unused uniform does
    // nothing.
    locations_.emplace(uniform, loc);
    return loc;
}

FullScreenTriangle::FullScreenTriangle() { glGenVertexArrays(1, &vao_); }
FullScreenTriangle::~FullScreenTriangle() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
}
// The core profile refuses to draw without a vertex array bound, even one with no attributes. The
// caller chooses the program beforehand.
void FullScreenTriangle::Draw() const {
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace kestrune
