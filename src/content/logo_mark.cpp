// Drawing the mark from distance fields: each shape is the set of points nearer than a half width
// to a centre line, and the edge gets one pixel of coverage ramp.
#include "content/logo_mark.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kestrune {

namespace {

struct P {
    float x, y;
};

float SegmentDistance(P p, P a, P b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    const float ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Inside a triangle: negative distance inside (roughly), positive outside.
float TriangleDistance(P p, P a, P b, P c) {
    auto edge = [](P p, P a, P b) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    const float d = std::min({SegmentDistance(p, a, b), SegmentDistance(p, b, c), SegmentDistance(p, c, a)});
    const float e1 = edge(p, a, b), e2 = edge(p, b, c), e3 = edge(p, c, a);
    const bool inside = (e1 >= 0 && e2 >= 0 && e3 >= 0) || (e1 <= 0 && e2 <= 0 && e3 <= 0);
    return inside ? -d : d;
}

struct Layer {
    float coverage;  // 0..1
    float r, g, b;
};

void Over(float& r, float& g, float& b, float& a, const Layer& l) {
    const float k = l.coverage;
    r = r * (1 - k) + l.r * k;
    g = g * (1 - k) + l.g * k;
    b = b * (1 - k) + l.b * k;
    a = a + (1 - a) * k;
}

}  // namespace

PicturePtr MakeLogoMark(int size) {
    size = std::max(size, 16);
    std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4, 0);
    const float px = 2.0f / float(size);  // one pixel in the unit square's coordinates (-1 .. 1)
    auto cover = [px](float distance) { return std::clamp(0.5f - distance / px, 0.0f, 1.0f); };
    const float navy[3] = {0.10f, 0.13f, 0.26f}, ember[3] = {0.96f, 0.47f, 0.16f}, gold[3] = {1.0f, 0.80f, 0.30f};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const P p{(float(x) + 0.5f) * px - 1, 1 - (float(y) + 0.5f) * px};
            float r = 0, g = 0, b = 0, a = 0;
            const float radius = std::sqrt(p.x * p.x + p.y * p.y);
            // A navy disc with an ember ring.
            Over(r, g, b, a, {cover(radius - 0.90f), navy[0], navy[1], navy[2]});
            Over(r, g, b, a, {cover(std::fabs(radius - 0.84f) - 0.05f), ember[0], ember[1], ember[2]});
            // The rune: a stave and two strokes (a K), its upper stroke the kestrel's folded wing.
            const float stave = SegmentDistance(p, {-0.30f, -0.55f}, {-0.30f, 0.58f}) - 0.085f;
            const float upper = SegmentDistance(p, {-0.24f, 0.0f}, {0.42f, 0.55f}) - 0.075f;
            const float lower = SegmentDistance(p, {-0.20f, 0.04f}, {0.40f, -0.55f}) - 0.075f;
            const float rune = std::min({stave, upper, lower});
            Over(r, g, b, a, {cover(rune), 0.95f, 0.96f, 1.0f});
            // The head and beak at the top of the stave.
            const float head = std::sqrt((p.x + 0.30f) * (p.x + 0.30f) + (p.y - 0.62f) * (p.y - 0.62f)) - 0.13f;
            Over(r, g, b, a, {cover(head), 0.95f, 0.96f, 1.0f});
            const float beak = TriangleDistance(p, {-0.20f, 0.70f}, {-0.02f, 0.60f}, {-0.20f, 0.54f});
            Over(r, g, b, a, {cover(beak), gold[0], gold[1], gold[2]});
            // An ember eye.
            const float eye = std::sqrt((p.x + 0.27f) * (p.x + 0.27f) + (p.y - 0.65f) * (p.y - 0.65f)) - 0.035f;
            Over(r, g, b, a, {cover(eye), ember[0], ember[1], ember[2]});
            uint8_t* out = &rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            // Stored straight (not premultiplied): colour of the covered part.
            const float inv = a > 0 ? 1.0f / a : 0;
            out[0] = uint8_t(std::lround(std::clamp(r * inv, 0.0f, 1.0f) * 255));
            out[1] = uint8_t(std::lround(std::clamp(g * inv, 0.0f, 1.0f) * 255));
            out[2] = uint8_t(std::lround(std::clamp(b * inv, 0.0f, 1.0f) * 255));
            out[3] = uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
        }
    }
    std::string error;
    return MakePicture("KestruneMark", size, size, std::move(rgba), error);
}

}  // namespace kestrune
