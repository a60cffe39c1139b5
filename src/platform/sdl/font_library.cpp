// Finding and opening the fonts.
#include "platform/sdl/font_library.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/sdl/log_relay.h"

namespace kestrune {

namespace {

// Reads the whole file into memory. An empty file counts as a failure, so Usable is not handed a
// buffer with no bytes. A failed read may leave partial bytes in out; Open resets the face before
// each candidate.
bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad() && !out.empty();
}

// fc-match's answer for a fixed pattern of ours; empty when fontconfig is absent or finds nothing.
std::string FcMatch(const char* pattern) {
    // The pattern sits inside single quotes in a shell command, so it must not contain one; Load
    // passes only literals. The format prints the bare path with no newline, so the output can be
    // opened as it stands.
    std::string cmd = std::string("fc-match -f '%{file}' '") + pattern + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // A missing fc-match shows up here rather than at popen: the shell starts, then exits with a
    // nonzero status.
    int status = pclose(p);
    if (status != 0) return {};
    return out;
}

// A font stb_truetype can open and draw: it has a visible 'A' with a real outline (this catches
// an outline format it cannot read).
bool Usable(FontFace& f) {
    // Index 0 picks the first font of a collection such as a .ttc, and is offset 0 for a plain
    // font file. A negative offset means the bytes are not a font stb_truetype knows.
    int offset = stbtt_GetFontOffsetForIndex(f.data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f.info, f.data.data(), offset)) return false;
    int glyph = stbtt_FindGlyphIndex(&f.info, 'A');
    // Glyph 0 is the missing-glyph box, so it does not count as having an 'A'.
    if (glyph == 0) return false;
    int w = 0, h = 0, xo = 0, yo = 0;
    float scale = stbtt_ScaleForPixelHeight(&f.info, 32);
    unsigned char* bitmap = stbtt_GetGlyphBitmap(&f.info, scale, scale, glyph, &w, &h, &xo, &yo);
    bool inked = false;
    // One pixel above half coverage is enough proof. The bitmap can be null when the glyph has no
    // outline, and the loop then does not run.
    for (int i = 0; bitmap && i < w * h && !inked; ++i) inked = bitmap[i] > 128;
    stbtt_FreeBitmap(bitmap, nullptr);
    if (!inked) return false;
    stbtt_GetFontVMetrics(&f.info, &f.ascent, &f.descent, &f.lineGap);
    return f.ascent > f.descent;
}

}  // namespace

bool FontLibrary::Open(Slot slot, const std::string& name, const std::vector<std::string>& paths, const char* pattern) {
    std::vector<std::string> candidates = paths;
    if (std::string fc = FcMatch(pattern); !fc.empty()) candidates.push_back(fc);
    // The face is built in place because stbtt_fontinfo keeps a raw pointer to the font bytes,
    // which must stay in this slot's own vector.
    FontFace& f = faces_[slot];
    for (const std::string& path : candidates) {
        // Starts each candidate from an empty face, so nothing of a rejected file remains.
        f = FontFace{};
        if (!ReadFile(path, f.data)) continue;
        if (!Usable(f)) {
            log_.Warning("Fonts: " + path + " cannot be drawn by the glyph rasteriser; skipped");
            continue;
        }
        f.name = name;
        f.path = path;
        ok_[slot] = true;
        return true;
    }
    f = FontFace{};
    return false;
}

void FontLibrary::Load() {
    if (loaded_) return;
    // Set before the work, so a load that found nothing is not tried again.
    loaded_ = true;
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    const std::string bebas = "/usr/share/fonts/opentype/bebas-neue/";
    Open(kBody, "DejaVu Sans", {dejavu + "DejaVuSans.ttf"}, "DejaVu Sans:style=Book");
    Open(kBodyBold, "DejaVu Sans Bold", {dejavu + "DejaVuSans-Bold.ttf"}, "DejaVu Sans:style=Bold");
    Open(kDisplay, "Bebas Neue", {bebas + "BebasNeue-Regular.otf"}, "Bebas Neue:style=Regular");
    Open(kDisplayBold, "Bebas Neue Bold", {bebas + "BebasNeue-Bold.otf"}, "Bebas Neue:style=Bold");
    Open(kCjk, "WenQuanYi Micro Hei", {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"}, "WenQuanYi Micro Hei");

    // Fallbacks, each said once: bold from regular and back, display from the body's bold.
    auto fallBack = [&](Slot slot, Slot from, const char* what) {
        // Leaves a filled slot alone, and does nothing when the source is empty, so the calls
        // below can simply be listed in order of preference.
        if (ok_[slot] || !ok_[from]) return;
        faces_[slot] = faces_[from];
        // The copied fontinfo points into the source's bytes; re-point it at our own copy.
        int offset = stbtt_GetFontOffsetForIndex(faces_[slot].data.data(), 0);
        ok_[slot] = stbtt_InitFont(&faces_[slot].info, faces_[slot].data.data(), offset) != 0;
        if (ok_[slot]) log_.Warning(std::string("Fonts: no ") + what + "; using " + faces_[from].name);
    };
    // The order matters: the body faces complete each other first, because the last two calls rely
    // on the bold one. If only DejaVu Sans opens, it fills the bold body slot here, the two
    // display-to-display calls do nothing, and both display slots then take it from the bold body
    // slot.
    fallBack(kBodyBold, kBody, "DejaVu Sans Bold");
    fallBack(kBody, kBodyBold, "DejaVu Sans");
    fallBack(kDisplay, kDisplayBold, "Bebas Neue Regular");
    fallBack(kDisplayBold, kDisplay, "Bebas Neue Bold");
    fallBack(kDisplayBold, kBodyBold, "Bebas Neue");
    fallBack(kDisplay, kBodyBold, "Bebas Neue");
    if (!ok_[kCjk]) log_.Warning("Fonts: no WenQuanYi Micro Hei; Chinese text shows missing-glyph boxes");
    std::string list;
    // A slot filled by a fallback carries the copied name and path, so the list shows the font
    // really used and may repeat it.
    for (int s = 0; s < kSlots; ++s)
        if (ok_[s]) list += (list.empty() ? "" : ", ") + faces_[s].name + " (" + faces_[s].path + ")";
    if (list.empty()) log_.Error("Fonts: no font could be opened; text is not drawn");
    else log_.Info("Fonts: " + list);
}

const FontFace* FontLibrary::Face(TextFont font, FontStyle style) const {
    Slot s = font == TextFont::Display ? (style == FontStyle::Bold ? kDisplayBold : kDisplay)
                                       : (style == FontStyle::Bold ? kBodyBold : kBody);
    if (ok_[s]) return &faces_[s];
    // Load does not fill the body slots from the display ones, so with only Bebas Neue open, body
    // text reaches this loop and gets a display face.
    for (Slot other : {kBody, kBodyBold, kDisplay, kDisplayBold, kCjk})
        if (ok_[other]) return &faces_[other];
    return nullptr;
}

const FontFace* FontLibrary::FaceFor(const FontFace* primary, uint32_t codepoint, int& glyph) const {
    glyph = 0;
    if (!primary) return nullptr;
    if ((glyph = primary->GlyphIndex(codepoint)) != 0) return primary;
    for (Slot s : {kCjk, kBody}) {
        // Skips the primary face, already asked above; the pointer comparison works because faces
        // are handed out as addresses into faces_.
        if (!ok_[s] || &faces_[s] == primary) continue;
        if ((glyph = faces_[s].GlyphIndex(codepoint)) != 0) return &faces_[s];
    }
    // The glyph is 0 here, so the caller gets the primary face's own missing-glyph box.
    return primary;
}

}  // namespace kestrune
