// A text label: a UTF-8 string drawn in the display font (titles, numbers) or the body font,
// normal or bold, at a size in reference pixels, aligned at one of nine anchors of its rectangle.
// Glyphs (Chinese included) are the window build's business. Depends on behaviour.h and math.h.
#pragma once

#include <string>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/type_info.h"

namespace kestrune {

enum class FontStyle { Normal, Bold };
enum class TextFont { Display, Body };
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

const EnumInfo& ReflectEnum(FontStyle);
const EnumInfo& ReflectEnum(TextFont);
const EnumInfo& ReflectEnum(TextAnchor);

class Text : public Behaviour {
    KESTRUNE_COMPONENT(Text)
public:
    std::string text;
    int fontSize = 36;  // reference pixels
    FontStyle fontStyle = FontStyle::Normal;
    TextFont font = TextFont::Body;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Color color = Color::White();
    bool raycastTarget = false;  // labels let pointers through to what lies beneath
};

}  // namespace kestrune
