// Draws the UI model on top of the frame at full window resolution: every element of the draw
// list in order, Images as rounded, outlined, gradient or picture rectangles (a Button's tint
// multiplied in, the fill amount cutting from the left) and Texts from the glyph atlas. Quads are
// batched into one vertex buffer and drawn in runs that share a picture and a kind of quad. Also the debug text panel
// (plain lines on a translucent dark box at the top left). Depends on ui_layout.h, debug_draw.h,
// the font library, the glyph atlas and the texture cache.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/sdl/font_library.h"
#include "platform/sdl/gl_shader.h"
#include "platform/sdl/glyph_atlas.h"
#include "platform/sdl/text_layout.h"

namespace kestrune {

class GpuTextureCache;
class Image;
class LogRelay;
class Text;
class World;
struct DebugTextLine;
struct ElementLayout;

class UiRenderer {
public:
    UiRenderer(LogRelay& log, GpuTextureCache& textures);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;
    bool Init(std::string& error);

    // Draws into the bound framebuffer of `width` x `height`; returns the number of elements drawn.
    int Draw(World& world, int width, int height);
    // The debug panel's lines in the body face, sized to the screen; returns the lines drawn (0,
    // with no GL call, when there are none).
    int DrawTextPanel(const std::vector<DebugTextLine>& lines, int width, int height);

private:
    struct Vertex {
        float x, y;  // screen pixels
        float u, v;
        float r, g, b, a;
        float lx, ly;  // from the rectangle's centre, pixels
        float hw, hh;  // half size, pixels
        float radius, outline;
        float or_, og, ob, oa;  // outline colour
        float mode;             // 0 shape, 1 shape with picture, 2 glyph
    };
    void DrawImage(const Image& image, const ElementLayout& layout, Color tint);
    void DrawText(const Text& text, const ElementLayout& layout);
    void BeginDrawing(int width, int height);
    void EndDrawing();
    void Flush();
    void UseTexture(GLuint texture);

    LogRelay& log_;
    GpuTextureCache& textures_;
    FontLibrary fonts_;
    std::unique_ptr<GlyphAtlas> atlas_;  // made in Init, once the context exists
    static constexpr int kQuadKinds = 3;  // Vertex::mode: a shape, a picture, a glyph
    std::array<ShaderProgram, kQuadKinds> shaders_;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<GlyphQuad> glyphs_;
    GLuint boundPicture_ = 0;
};

}  // namespace kestrune
