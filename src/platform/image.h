// A picture element: a rectangle in a solid colour, a vertical gradient or a picture, with
// optional rounded corners, an outline and a horizontal fill from the left (bars). The window
// build draws it; headless it only holds the look and takes part in hit tests.
// Depends on behaviour.h, math.h and picture.h.
#pragma once

#include <string>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/picture.h"

namespace kestrune {

class Image : public Behaviour {
    KESTRUNE_COMPONENT(Image)
public:
    Color color = Color::White();  // multiplies the picture; the bottom colour of a gradient
    PicturePtr picture;            // null: a solid colour (or gradient)
    bool useGradient = false;      // when set, color at the bottom fades to gradientTop at the top
    Color gradientTop = Color::White();
    float cornerRadius = 0;  // reference pixels
    Color outlineColor = Color::Black();
    float outlineWidth = 0;     // reference pixels; 0 draws no outline
    bool raycastTarget = true;  // takes pointer hits (and blocks what lies beneath)
    float fillAmount = 1;       // 0..1 of the width shown, from the left edge

    std::string pictureName() const { return picture ? picture->name : std::string(); }
};

}  // namespace kestrune
