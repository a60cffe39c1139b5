// Canvas scaling (fit the reference surface by width or height, whichever is tighter) and its
// reflection table. Depends on reflect.h.
#include "platform/canvas.h"

#include <algorithm>

#include "platform/reflect.h"

namespace kestrune {

float Canvas::ScaleFactor(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return 0;
    return std::min(float(screenWidth) / kReferenceResolution.x, float(screenHeight) / kReferenceResolution.y);
}

Vector2 Canvas::Size(int screenWidth, int screenHeight) {
    float s = ScaleFactor(screenWidth, screenHeight);
    if (s <= 0) return {0, 0};
    return {float(screenWidth) / s, float(screenHeight) / s};
}

const TypeInfo& Canvas::StaticType() {
    static const TypeInfo t = DefineType<Canvas, Behaviour>("Canvas", {Field("sortingOrder", &Canvas::sortingOrder)});
    return t;
}

}  // namespace kestrune
