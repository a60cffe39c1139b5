// The root of a UI tree: lays its descendants out on a 1920 x 1080 reference surface scaled to
// fit the screen (no letterbox: the canvas grows wider or taller instead). A higher sortingOrder
// draws on top and is hit first; a Canvas below another is an ordinary element of the outer one.
// Depends on behaviour.h and math.h.
#pragma once

#include "platform/behaviour.h"
#include "platform/math.h"

namespace kestrune {

class Canvas : public Behaviour {
    KESTRUNE_COMPONENT(Canvas)
public:
    static constexpr Vector2 kReferenceResolution{1920, 1080};

    int sortingOrder = 0;

    // Screen pixels per reference pixel: the reference surface fits the screen by width or by
    // height, whichever is the tighter. 0 for an empty screen.
    static float ScaleFactor(int screenWidth, int screenHeight);
    // The canvas surface in reference pixels for that screen (at least the reference size in
    // one dimension, exactly it in the other).
    static Vector2 Size(int screenWidth, int screenHeight);
};

}  // namespace kestrune
