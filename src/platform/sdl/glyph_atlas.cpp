// Glyph rasterising and packing.
#include "platform/sdl/glyph_atlas.h"

#include <algorithm>

#include "platform/sdl/font_library.h"

namespace kestrune {

namespace {
// Rasterises glyphs on demand and packs them left to right on shelves in a single texture. Get
// looks a glyph up by face, index and pixel height, and on a miss draws it into scratch memory,
// uploads it and stores its metrics. When no shelf space is left, new glyphs are refused until
// BeginFrame clears the atlas. That clearing invalidates the Glyph pointers handed out before, so
// BeginFrame must come before a frame's lookups.
constexpr int kPadding = 1;  // a clear texel between glyphs, so bilinear lookups never bleed
}

GlyphAtlas::GlyphAtlas() {
    glGenTextures(1, &texture_);
    Clear();
}

GlyphAtlas::~GlyphAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

// Resets pixels, map and shelf position together; the texture name stays the same. Zeroed pixels
// keep the padding between later glyphs clear.
void GlyphAtlas::Clear() {
    std::vector<unsigned char> zero(size_t(kSize) * kSize, 0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    full_ = false;
}

void GlyphAtlas::BeginFrame() {
    if (full_) Clear();
}

const Glyph* GlyphAtlas::Get(const FontFace& face, int glyphIndex, int pixelHeight) {
    Key key{&face, glyphIndex, pixelHeight};
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return &it->second;
    // Tested after the lookup, so a full atlas still serves the glyphs it holds.
    if (full_) return nullptr;

    float scale = face.ScaleFor(float(pixelHeight));
    Glyph g;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face.info, glyphIndex, &advance, &bearing);
    g.advance = float(advance) * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // A blank such as a space keeps a zero box: it takes no room in the texture but is still
    // stored for its advance.
    if (!stbtt_IsGlyphEmpty(&face.info, glyphIndex))
        stbtt_GetGlyphBitmapBox(&face.info, glyphIndex, scale, scale, &x0, &y0, &x1, &y1);
    g.width = std::max(0, x1 - x0);
    g.height = std::max(0, y1 - y0);
    g.xOffset = x0;
    g.yOffset = y0;
    if (g.width > 0 && g.height > 0) {
        // A glyph too big for an empty atlas is refused without marking it full, as clearing would
        // not help.
        if (g.width + kPadding > kSize || g.height + kPadding > kSize) return nullptr;
        // With shelfX_ at 1000, a 30-wide glyph needs 1031 > 1024 and starts a new shelf. If the
        // old one began at 0 and was 20 high, the new one begins at 21.
        if (shelfX_ + g.width + kPadding > kSize) {
            shelfY_ += shelfHeight_ + kPadding;
            shelfX_ = 0;
            shelfHeight_ = 0;
        }
        if (shelfY_ + g.height + kPadding > kSize) {
            full_ = true;
            return nullptr;
        }
        scratch_.assign(size_t(g.width) * size_t(g.height), 0);
        stbtt_MakeGlyphBitmap(&face.info, scratch_.data(), g.width, g.height, g.width, scale, scale, glyphIndex);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Rows are packed to the byte, while GL by default expects them to start at multiples of
        // 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX_, shelfY_, g.width, g.height, GL_RED, GL_UNSIGNED_BYTE,
                        scratch_.data());
        g.u0 = float(shelfX_) / kSize;
        g.v0 = float(shelfY_) / kSize;
        g.u1 = float(shelfX_ + g.width) / kSize;
        g.v1 = float(shelfY_ + g.height) / kSize;
        shelfX_ += g.width + kPadding;
        shelfHeight_ = std::max(shelfHeight_, g.height);
    }
    // Map elements stay put when the table grows, so the pointer holds until Clear.
    return &glyphs_.emplace(key, g).first->second;
}

}  // namespace kestrune
