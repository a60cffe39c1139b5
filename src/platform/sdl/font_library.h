// The fonts text is drawn in, found at run time among Debian's font packages (their usual paths,
// then fc-match): Bebas Neue for the display style, DejaVu Sans for body text, WenQuanYi Micro Hei
// for Chinese. A missing or unreadable font falls back to another one with a log line; with none
// at all, text is simply not drawn. Depends on stb_truetype and log.h.
#pragma once

#include <stb/stb_truetype.h>

#include <string>
#include <vector>

#include "platform/text.h"

namespace kestrune {

class LogRelay;

struct FontFace {
    std::string name;  // "Bebas Neue Bold"
    std::string path;
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;  // font units

    // Scale from font units to pixels for a given line height in pixels.
    float ScaleFor(float pixelHeight) const { return stbtt_ScaleForPixelHeight(&info, pixelHeight); }
    int GlyphIndex(uint32_t codepoint) const { return stbtt_FindGlyphIndex(&info, int(codepoint)); }
};

class FontLibrary {
public:
    explicit FontLibrary(LogRelay& log) : log_(log) {}
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    void Load();  // finds and opens every font once; safe to call again (does nothing)

    // The face of a text's font and style; null when no font could be opened at all.
    const FontFace* Face(TextFont font, FontStyle style) const;
    // The face that draws `codepoint` for that primary face: itself when it has the glyph, else
    // the Chinese face, else the body face; `glyph` is 0 when none has it (the missing-glyph box).
    const FontFace* FaceFor(const FontFace* primary, uint32_t codepoint, int& glyph) const;

private:
    enum Slot { kDisplay, kDisplayBold, kBody, kBodyBold, kCjk, kSlots };
    bool Open(Slot slot, const std::string& name, const std::vector<std::string>& paths, const char* pattern);

    LogRelay& log_;
    bool loaded_ = false;
    FontFace faces_[kSlots];
    bool ok_[kSlots] = {};
};

}  // namespace kestrune
