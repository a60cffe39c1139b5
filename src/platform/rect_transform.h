// The rectangle of a UI element, beside its object's Transform: anchors in the parent's
// rectangle, a pivot, an anchored position and a size delta, in reference pixels (y up). The
// Transform's local scale scales the element about its pivot; ui_layout.h turns this into screen
// rectangles. Depends on component.h and math.h.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace kestrune {

class RectTransform : public Component {
    KESTRUNE_COMPONENT(RectTransform)
public:
    // Pivot offset from the anchor reference point (the anchors' rectangle at the pivot).
    Vector2 anchoredPosition;
    // Size minus the anchors' span: with anchorMin == anchorMax this is the element's size.
    Vector2 sizeDelta{100, 100};
    // Fractions of the parent's rectangle, (0, 0) the lower left, (1, 1) the upper right.
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    // Fraction of the element's own rectangle that stays put when it grows or scales.
    Vector2 pivot{0.5f, 0.5f};

    // Fills the parent exactly (anchors 0..1, no size delta, no offset).
    void Stretch();
};

}  // namespace kestrune
