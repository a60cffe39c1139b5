// Rasterised glyphs packed on shelves into one 8-bit OpenGL texture, made on first use at the
// pixel size a text is drawn at. When the texture fills up it is cleared at the start of the next
// frame (what a frame needs always fits; later frames re-add what they use).
// Depends on font_library.h (stb_truetype) and libepoxy.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kestrune {

struct FontFace;

struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // texture coordinates
    int width = 0, height = 0;             // bitmap pixels (0 for blanks)
    int xOffset = 0, yOffset = 0;          // from the pen position on the baseline, y down
    float advance = 0;                     // pixels
};

class GlyphAtlas {
public:
    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    void BeginFrame();  // clears a full atlas
    // Null when the atlas is full this frame.
    const Glyph* Get(const FontFace& face, int glyphIndex, int pixelHeight);
    GLuint texture() const { return texture_; }

    static constexpr int kSize = 1024;

private:
    struct Key {
        const FontFace* face;
        int glyph;
        int pixelHeight;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.face) ^ (size_t(k.glyph) * 2654435761u) ^ (size_t(k.pixelHeight) << 20);
        }
    };
    void Clear();

    GLuint texture_ = 0;
    std::unordered_map<Key, Glyph, KeyHash> glyphs_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool full_ = false;
    std::vector<unsigned char> scratch_;
};

}  // namespace kestrune
