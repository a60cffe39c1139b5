// Lays a UTF-8 string out in a screen rectangle: lines broken at '\n' and wrapped at spaces (or
// between Chinese characters) to the rectangle's width, kerning within a face, glyphs from the
// Chinese or body face where the primary face has none, and the block placed at one of nine
// anchors (lines overflow the rectangle rather than vanish). Depends on font_library.h and
// glyph_atlas.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/internal/ui_layout.h"
#include "platform/text.h"

namespace kestrune {

class FontLibrary;
class GlyphAtlas;

struct GlyphQuad {
    float x0, y0, x1, y1;  // screen pixels
    float u0, v0, u1, v1;
};

struct TextStyle {
    TextFont font = TextFont::Body;
    FontStyle style = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    int pixelHeight = 16;
};

// Appends the glyphs of `text` to `out`.
void LayoutText(const std::string& text, const TextStyle& style, const Rect& rect, const FontLibrary& fonts,
                GlyphAtlas& atlas, std::vector<GlyphQuad>& out);

// UTF-8 to code points; a malformed sequence becomes U+FFFD and decoding goes on.
std::vector<uint32_t> DecodeUtf8(const std::string& text);

}  // namespace kestrune
