// Text layout.
#include "platform/sdl/text_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/sdl/font_library.h"
#include "platform/sdl/glyph_atlas.h"

namespace kestrune {

// Turns UTF-8 text into positioned glyph quads appended to the caller's list. The text is decoded
// to code points, each gets a face, a glyph and a kerned advance, the run is cut into lines by
// width, and the lines are then aligned in the rectangle and looked up in the atlas. Malformed
// input never stops decoding: each bad byte yields U+FFFD and decoding resumes at the next byte.
std::vector<uint32_t> DecodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The lead byte keeps only its payload bits, and each continuation byte adds six: E2 82 AC
        // becomes 2, then 0x82, then 0x20AC.
        uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + size_t(k) >= n || (s[i + size_t(k)] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + size_t(k)] & 0x3F);
        }
        // Smallest code point allowed for each sequence length, indexed by extra; it rejects
        // overlong forms such as C0 80, which would decode to 0.
        const uint32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

namespace {

bool IsCjk(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

struct Placed {
    const FontFace* face;
    int glyph;
    float advance;  // including kerning with the next glyph
    uint32_t codepoint;
};

struct Line {
    size_t begin, end;  // into the placed glyphs
    float width;
};

}  // namespace

void LayoutText(const std::string& text, const TextStyle& style, const Rect& rect, const FontLibrary& fonts,
                GlyphAtlas& atlas, std::vector<GlyphQuad>& out) {
    const FontFace* primary = fonts.Face(style.font, style.style);
    if (!primary || text.empty()) return;
    const int px = std::clamp(style.pixelHeight, 4, 256);
    const float scale = primary->ScaleFor(float(px));
    const float ascent = float(primary->ascent) * scale;
    // The descent is normally negative in stb_truetype, so subtracting it adds to the height.
    const float lineHeight = float(primary->ascent - primary->descent + primary->lineGap) * scale;

    std::vector<uint32_t> cps = DecodeUtf8(text);
    std::vector<Placed> placed;
    placed.reserve(cps.size());
    for (size_t i = 0; i < cps.size(); ++i) {
        uint32_t c = cps[i];
        if (c == '\r') continue;
        Placed p{nullptr, 0, 0, c};
        if (c != '\n') {
            p.face = fonts.FaceFor(primary, c == '\t' ? ' ' : c, p.glyph);
            int adv = 0, lsb = 0;
            stbtt_GetGlyphHMetrics(&p.face->info, p.glyph, &adv, &lsb);
            p.advance = float(adv) * p.face->ScaleFor(float(px));
            if (c == '\t') p.advance *= 4;
        }
        // Kerning applies only within one face, since glyph indices mean nothing in another. It
        // goes into the previous glyph's advance so that line widths include it. A newline has no
        // face and breaks the pair.
        if (!placed.empty() && placed.back().face && placed.back().face == p.face) {
            Placed& prev = placed.back();
            prev.advance +=
                float(stbtt_GetGlyphKernAdvance(&p.face->info, prev.glyph, p.glyph)) * p.face->ScaleFor(float(px));
        }
        placed.push_back(p);
    }

    // Lines: hard breaks, then wrapping at the last space (or before a Chinese character).
    std::vector<Line> lines;
    // A rectangle without width turns wrapping off; only newlines then end lines.
    const float maxWidth = rect.width > 0 ? rect.width : 1e30f;
    size_t start = 0;
    // The test includes the end itself, so text ending in a newline gets a last empty line, which
    // counts in the block height.
    while (start <= placed.size()) {
        float width = 0;
        size_t i = start, breakAt = std::string::npos;
        float widthAtBreak = 0;
        bool hard = false;
        for (; i < placed.size(); ++i) {
            const Placed& p = placed[i];
            if (p.codepoint == '\n') {
                hard = true;
                break;
            }
            if (p.codepoint == ' ') {
                breakAt = i;
                widthAtBreak = width;
            } else if (IsCjk(p.codepoint) && i > start) {
                breakAt = i;
                widthAtBreak = width;
            }
            // A break must lie after the line's start, or the next line would begin at the same
            // place and the loop would not advance. A word with no break before it runs past the
            // width instead.
            if (width + p.advance > maxWidth && i > start && breakAt != std::string::npos && breakAt > start) {
                break;
            }
            width += p.advance;
        }
        if (i < placed.size() && !hard) {
            // Wrapped: end the line at the break; a space there is dropped.
            lines.push_back({start, breakAt, widthAtBreak});
            // The scan restarts from the break, so glyphs already measured after it are measured
            // again on the new line.
            start = placed[breakAt].codepoint == ' ' ? breakAt + 1 : breakAt;
            continue;
        }
        lines.push_back({start, i, width});
        if (i >= placed.size()) break;
        start = i + 1;  // past the '\n'
    }

    // The alignment counts row by row: 5 gives h = 2 and v = 1, middle right.
    const int h = int(style.alignment) % 3;  // 0 left, 1 centre, 2 right
    const int v = int(style.alignment) / 3;  // 0 upper, 1 middle, 2 lower
    const float blockHeight = lineHeight * float(lines.size());
    float top = rect.y;
    if (v == 1) top = rect.y + (rect.height - blockHeight) * 0.5f;
    else if (v == 2) top = rect.y + rect.height - blockHeight;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float x = rect.x;
        if (h == 1) x = rect.x + (rect.width - line.width) * 0.5f;
        else if (h == 2) x = rect.x + rect.width - line.width;
        x = std::round(x);
        float baseline = std::round(top + ascent + lineHeight * float(li));
        for (size_t i = line.begin; i < line.end; ++i) {
            const Placed& p = placed[i];
            if (!p.face) continue;
            const Glyph* g = atlas.Get(*p.face, p.glyph, px);
            if (g && g->width > 0) {
                // Only the drawn position is rounded, while x keeps its fraction so errors don't
                // build up: advances of 7.4 from 0 put pens at 0, 7 and 15.
                float gx = std::round(x) + float(g->xOffset), gy = baseline + float(g->yOffset);
                out.push_back({gx, gy, gx + float(g->width), gy + float(g->height), g->u0, g->v0, g->u1, g->v1});
            }
            // Blank glyphs such as spaces add no quad but still move the pen.
            x += p.advance;
        }
    }
}

}  // namespace kestrune
