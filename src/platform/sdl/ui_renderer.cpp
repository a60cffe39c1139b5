// UI drawing.
#include "platform/sdl/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/debug_draw.h"
#include "platform/image.h"
#include "platform/internal/ui_layout.h"
#include "platform/sdl/gpu_texture_cache.h"
#include "platform/sdl/log_relay.h"
#include "platform/sdl/render_target.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Turns UI elements and debug text into coloured triangles and draws them over the frame with
// blending. Draw and DrawTextPanel both open with BeginDrawing, which sets GL state, queue quads
// in vertices_, and close with EndDrawing, which flushes the queue. Each vertex carries its own
// shape data and a mode, so differing rectangles share one buffer and Flush needs a new draw call
// only where the mode changes. A change of picture flushes early, because queued quads sample
// whatever is bound when they are drawn. Init has to succeed first, since it makes the programs,
// buffers and atlas used here.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalf;
layout(location = 5) in vec2 aShape;    // corner radius, outline width
layout(location = 6) in vec4 aOutlineColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec2 vHalf;
flat out vec2 vShape;
flat out vec4 vOutlineColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vHalf = aHalf;
    vShape = aShape;
    vOutlineColor = aOutlineColor;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Built once per kind of quad (SHAPE, PICTURE, GLYPH) rather than branching on it: a software
// rasteriser runs every side of a branch, so each glyph would pay for the rectangle's maths too.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
flat in vec2 vHalf;
flat in vec2 vShape;
flat in vec4 vOutlineColor;
uniform sampler2D uPicture;
uniform sampler2D uGlyphs;
out vec4 fragColor;
void main() {
#ifdef GLYPH
    fragColor = vec4(vColor.rgb, vColor.a * texture(uGlyphs, vUv).r);
#else
    vec4 c = vColor;
#ifdef PICTURE
    c *= texture(uPicture, vUv);
#endif
    // Signed distance to the rounded rectangle, negative inside, in pixels.
    float radius = vShape.x;
    vec2 q = abs(vLocal) - vHalf + radius;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float coverage = clamp(0.5 - d, 0.0, 1.0);
    if (vShape.y > 0.0) c = mix(vOutlineColor, c, clamp(0.5 - (d + vShape.y), 0.0, 1.0));
    fragColor = vec4(c.rgb, c.a * coverage);
#endif
}
)";

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

UiRenderer::UiRenderer(LogRelay& log, GpuTextureCache& textures) : log_(log), textures_(textures), fonts_(log) {}

UiRenderer::~UiRenderer() {
    // Names still at 0 mean Init never got that far, so nothing is deleted. Otherwise the GL
    // context must still be current here.
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool UiRenderer::Init(std::string& error) {
    // The order matches Vertex::mode, which Flush uses as the index into shaders_: 0 shape, 1
    // picture, 2 glyph.
    const char* const defines[kQuadKinds] = {"#define SHAPE\n", "#define PICTURE\n", "#define GLYPH\n"};
    for (int k = 0; k < kQuadKinds; ++k)
        if (!shaders_[k].Build("ui", kUiVertex, kUiFragment, defines[k], error)) return false;
    atlas_ = std::make_unique<GlyphAtlas>();
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // glVertexAttribPointer records the buffer bound at the time of the call, so vbo_ has to be
    // bound before the attributes are set. Flush later refills the same buffer name, which keeps
    // these pointers valid.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    struct Attribute {
        int size;
        size_t offset;
    };
    // Position in this array is the shader's attribute location, so the order must follow
    // kUiVertex. Each entry names the first float of a group and reads on from there: {2, radius}
    // also takes outline, and {4, or_} takes all four outline floats. Those fields must therefore
    // stay adjacent in Vertex.
    const Attribute attributes[] = {{2, offsetof(Vertex, x)},   {2, offsetof(Vertex, u)},
                                    {4, offsetof(Vertex, r)},   {2, offsetof(Vertex, lx)},
                                    {2, offsetof(Vertex, hw)},  {2, offsetof(Vertex, radius)},
                                    {4, offsetof(Vertex, or_)}};
    // The mode picks the program a run is drawn with; the shaders do not read it.
    for (GLuint i = 0; i < GLuint(std::size(attributes)); ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, attributes[i].size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(attributes[i].offset));
    }
    glBindVertexArray(0);
    return true;
}

int UiRenderer::Draw(World& world, int width, int height) {
    std::vector<UIDrawItem> items = CollectDrawList(world, width, height);
    // Leaves before BeginDrawing, so an empty UI changes no GL state.
    if (items.empty()) return 0;
    BeginDrawing(width, height);
    int drawn = 0;
    for (const UIDrawItem& item : items) {
        if (!item.layout.canvas) continue;
        bool any = false;
        if (item.image) {
            DrawImage(*item.image, item.layout, item.tint);
            any = true;
        }
        // Queued after the item's image, so the text blends on top of its own background.
        if (item.text && !item.text->text.empty()) {
            DrawText(*item.text, item.layout);
            any = true;
        }
        drawn += any ? 1 : 0;
    }
    EndDrawing();
    return drawn;
}

int UiRenderer::DrawTextPanel(const std::vector<DebugTextLine>& lines, int width, int height) {
    if (lines.empty() || width <= 0 || height <= 0) return 0;
    BeginDrawing(width, height);
    // 18 pixels at 1080 lines, readable down to small windows.
    const float scale = float(height) / 1080.0f;
    TextStyle style;
    style.font = TextFont::Body;
    // At a height of 720 the scale is 0.667, giving 12 pixel text, a line height of ceil(15.6) =
    // 16, a margin of 8 and padding of 5. The lower limits take over in small windows, where plain
    // scaling would make the text unreadable.
    style.pixelHeight = std::max(11, int(std::lround(18 * scale)));
    const float lineHeight = std::ceil(float(style.pixelHeight) * 1.3f);
    const float margin = std::max(4.0f, std::round(12 * scale)), padding = std::max(3.0f, std::round(8 * scale));
    // Lines are laid out first: the panel behind them is as wide as the longest one.
    std::vector<Vertex> text;
    // Tracks the right edge of the widest line. Starting at the text's left edge still gives a box
    // two paddings wide when no line yields a glyph.
    float right = margin + padding;
    for (size_t i = 0; i < lines.size(); ++i) {
        // LayoutText appends, so the previous line's quads must go first or they would be queued
        // again in this line's colour.
        glyphs_.clear();
        // No wrapping: a long line runs off the screen rather than over the next.
        Rect rect{margin + padding, margin + padding + lineHeight * float(i), 1e6f, lineHeight};
        LayoutText(lines[i].text, style, rect, fonts_, *atlas_, glyphs_);
        const Color c = lines[i].color;
        for (const GlyphQuad& g : glyphs_) {
            right = std::max(right, g.x1);
            auto vertex = [&](float x, float y, float u, float v) {
                Vertex out{};
                out.x = x, out.y = y, out.u = u, out.v = v;
                out.r = c.r, out.g = c.g, out.b = c.b, out.a = c.a;
                out.mode = 2;
                return out;
            };
            Vertex a = vertex(g.x0, g.y0, g.u0, g.v0), b = vertex(g.x1, g.y0, g.u1, g.v0);
            Vertex d = vertex(g.x1, g.y1, g.u1, g.v1), e = vertex(g.x0, g.y1, g.u0, g.v1);
            text.insert(text.end(), {a, b, d, a, d, e});
        }
    }
    const float x0 = margin, y0 = margin;
    // Both far edges stop one margin short of the window, so an overlong line cannot stretch the
    // box past the screen.
    const float x1 = std::min(float(width) - margin, right + padding);
    const float y1 = std::min(float(height) - margin, margin + 2 * padding + lineHeight * float(lines.size()));
    // A window too small for its margins gets no box, but the text is still queued.
    if (x1 > x0 && y1 > y0) {
        const float hw = (x1 - x0) * 0.5f, hh = (y1 - y0) * 0.5f;
        auto corner = [&](float x, float y) {
            Vertex v{};
            v.x = x, v.y = y;
            v.r = 0.04f, v.g = 0.05f, v.b = 0.08f, v.a = 0.72f;
            v.lx = x - (x0 + hw), v.ly = y - (y0 + hh);
            v.hw = hw, v.hh = hh;
            v.radius = std::min(padding, std::min(hw, hh));
            return v;
        };
        Vertex a = corner(x0, y0), b = corner(x1, y0), c = corner(x1, y1), d = corner(x0, y1);
        vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
    }
    // Quads are drawn in queue order, so the text goes in after the box to appear over it.
    vertices_.insert(vertices_.end(), text.begin(), text.end());
    EndDrawing();
    return int(lines.size());
}

void UiRenderer::BeginDrawing(int width, int height) {
    fonts_.Load();
    atlas_->BeginFrame();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that blending onto an opaque target keeps it opaque: source
    // alpha 0.5 over 1 gives 0.5 + 0.5 = 1, whereas the colour factors would give 0.25 + 0.5 =
    // 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Uniform values belong to a program, so each of the three needs the screen size and texture
    // units set.
    for (ShaderProgram& shader : shaders_) {
        shader.Use();
        shader.Set("uScreen", float(width), float(height));
        shader.Set("uPicture", 0);
        shader.Set("uGlyphs", 1);
    }
    BindTexture(1, atlas_->texture());
    BindTexture(0, 0);
    // Must agree with the unbinding just above. A name left from an earlier frame could make
    // UseTexture skip a bind that is needed.
    boundPicture_ = 0;
}

void UiRenderer::EndDrawing() {
    // Has to come before the state is restored, as the queued quads rely on blending and on depth
    // writes being off.
    Flush();
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

void UiRenderer::UseTexture(GLuint texture) {
    if (texture == boundPicture_) return;
    // Quads already queued belong to the old picture, so they are drawn before unit 0 changes.
    Flush();
    BindTexture(0, texture);
    glActiveTexture(GL_TEXTURE0);
    boundPicture_ = texture;
}

void UiRenderer::DrawImage(const Image& image, const ElementLayout& layout, Color tint) {
    const Rect& r = layout.local;
    float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (r.width <= 0 || r.height <= 0 || fill <= 0) return;
    GLuint texture = image.picture ? textures_.Get(image.picture) : 0;
    // Called before this image's vertices are queued, because it may flush. Without a texture the
    // image becomes a plain shape and leaves the binding alone, so it doesn't split the batch.
    if (texture) UseTexture(texture);
    // A mirrored element has a negative scale, but the half sizes below must stay positive for the
    // shader's distance formula.
    const float sx = std::fabs(layout.scale.x), sy = std::fabs(layout.scale.y);
    const float ppu = layout.PixelsPerUnit();
    const float hw = r.width * 0.5f * sx, hh = r.height * 0.5f * sy;
    // A radius can't exceed the shorter half side: on a 100 by 40 pixel rectangle a radius of 30
    // becomes 20, which gives fully round ends.
    const float radius = std::clamp(image.cornerRadius * ppu, 0.0f, std::min(hw, hh));
    const float outline = std::max(image.outlineWidth * ppu, 0.0f);
    Color bottom = Multiply(image.color, tint);
    Color top = image.useGradient ? Multiply(image.gradientTop, tint) : bottom;
    // Only the right edge moves with the fill; the centre, half sizes and picture coordinates
    // still refer to the whole rectangle. With a width of 200 and a fill of 0.25 the quad is 50
    // wide and shows the picture's left quarter, and its cut edge is straight, not rounded.
    const float x0 = r.x, x1 = r.x + r.width * fill, y0 = r.y, y1 = r.y + r.height;
    const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
    auto vertex = [&](float lx, float ly) {
        Vector2 s = layout.ToScreen({lx, ly});
        // Only corners pass through here, so each gets one pure colour and the rasteriser blends
        // the gradient between them. Local y grows towards the top.
        Color c = ly > cy ? top : bottom;
        Vertex v{};
        v.x = s.x;
        v.y = s.y;
        v.u = (lx - r.x) / r.width;
        v.v = 1 - (ly - r.y) / r.height;  // pictures are stored from their top row
        v.r = c.r, v.g = c.g, v.b = c.b, v.a = c.a;
        v.lx = (lx - cx) * sx;
        v.ly = (ly - cy) * sy;
        v.hw = hw;
        v.hh = hh;
        v.radius = radius;
        v.outline = outline;
        v.or_ = image.outlineColor.r, v.og = image.outlineColor.g, v.ob = image.outlineColor.b;
        // The tint fades the outline through its alpha but doesn't recolour it.
        v.oa = image.outlineColor.a * tint.a;
        v.mode = texture ? 1.0f : 0.0f;
        return v;
    };
    Vertex a = vertex(x0, y0), b = vertex(x1, y0), c = vertex(x1, y1), d = vertex(x0, y1);
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
}

void UiRenderer::DrawText(const Text& text, const ElementLayout& layout) {
    TextStyle style;
    style.font = text.font;
    style.style = text.fontStyle;
    style.alignment = text.alignment;
    style.pixelHeight = int(std::lround(float(text.fontSize) * layout.PixelsPerUnit()));
    if (style.pixelHeight < 2) return;
    glyphs_.clear();
    // Text is laid out in the element's screen rectangle, so its quads are already in pixels and
    // need no ToScreen, unlike an image's corners.
    LayoutText(text.text, style, layout.screen, fonts_, *atlas_, glyphs_);
    const Color c = text.color;
    for (const GlyphQuad& g : glyphs_) {
        auto vertex = [&](float x, float y, float u, float v) {
            Vertex out{};
            out.x = x;
            out.y = y;
            out.u = u;
            out.v = v;
            out.r = c.r, out.g = c.g, out.b = c.b, out.a = c.a;
            out.mode = 2;
            return out;
        };
        Vertex a = vertex(g.x0, g.y0, g.u0, g.v0), b = vertex(g.x1, g.y0, g.u1, g.v0);
        Vertex d = vertex(g.x1, g.y1, g.u1, g.v1), e = vertex(g.x0, g.y1, g.u0, g.v1);
        vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
    }
}

void UiRenderer::Flush() {
    if (vertices_.empty()) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
    // In runs of one kind of quad, each through its own program, in the order they were added.
    for (size_t first = 0; first < vertices_.size();) {
        // Runs are not sorted by kind, since blended quads that overlap depend on their order. Six
        // shape vertices, twelve glyph vertices and six more shape vertices make three draws,
        // starting at 0, 6 and 18.
        const float mode = vertices_[first].mode;
        size_t end = first + 1;
        while (end < vertices_.size() && vertices_[end].mode == mode) ++end;
        // The clamp keeps the index inside shaders_ whatever the mode holds.
        shaders_[std::clamp(int(mode), 0, kQuadKinds - 1)].Use();
        glDrawArrays(GL_TRIANGLES, GLint(first), GLsizei(end - first));
        first = end;
    }
    vertices_.clear();
}

}  // namespace kestrune
