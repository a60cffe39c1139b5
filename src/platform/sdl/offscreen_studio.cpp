// Offscreen pictures of a World's scene.
#include "platform/sdl/offscreen_studio.h"

#include <cstring>
#include <vector>

#include "platform/camera.h"
#include "platform/graphics.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Draws a world through its rendering camera into a private target and turns the pixels into a
// picture. Init prepares the scene renderer and comes before the first Render. Render refuses bad
// sizes and a missing camera before it touches OpenGL, then prunes the caches, draws, reads back
// and converts the rows.
constexpr int kMaxSide = 4096;

}  // namespace

// The caches are declared before scene_, so they exist when it is given them and outlive it at
// destruction.
OffscreenStudio::OffscreenStudio(LogRelay& log) : meshes_(log), textures_(log), scene_(log, meshes_, textures_) {}

bool OffscreenStudio::Init(std::string& error) { return scene_.Init(error); }

PicturePtr OffscreenStudio::Render(World& world, int width, int height, const std::string& name, std::string& error) {
    // The upper limit holds each of the two pixel buffers below to 4096 * 4096 * 4 bytes, which is
    // 64 MiB.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "picture \"" + name + "\": " + std::to_string(width) + " x " + std::to_string(height) +
                " is outside 1 .. " + std::to_string(kMaxSide);
        return nullptr;
    }
    Camera* camera = world.graphics().RenderingCamera();
    if (!camera) {
        error = "picture \"" + name + "\": the world has no active camera";
        return nullptr;
    }
    meshes_.Collect();
    textures_.Collect();
    RenderTargetDesc d;
    d.width = width;
    d.height = height;
    d.colorFormat = GL_RGBA8;
    d.depth = true;
    if (!target_.Ensure(d, error)) return nullptr;
    // The caller's framebuffer is remembered here and bound again before the read status is
    // tested, so a failed read restores it too.
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    scene_.Draw(world, *camera, target_.framebuffer(), width, height);
    std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    const GLenum status = glGetError();
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (status != GL_NO_ERROR) {
        error = "picture \"" + name + "\": reading the pixels failed (OpenGL error " + std::to_string(status) + ")";
        return nullptr;
    }
    std::vector<uint8_t> rgba(raw.size());
    const size_t row = size_t(width) * 4;
    // For a height of 3, output row 0 is copied from raw row 2, row 1 from 1 and row 2 from 0.
    for (int y = 0; y < height; ++y)  // OpenGL's rows run from the bottom
        std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
    // Alpha is forced to opaque, so whatever the drawing left in that channel cannot make the
    // picture see-through.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return MakePicture(name, width, height, std::move(rgba), error);
}

}  // namespace kestrune
