// Text's reflection table and the names of its enumerations, for templates and scenarios.
// Depends on reflect.h.
#include "platform/text.h"

#include "platform/reflect.h"

namespace kestrune {

// The names stand in the enumerators' order, since EnumInfo takes a name's index as its number.
const EnumInfo& ReflectEnum(FontStyle) {
    static const EnumInfo e{"FontStyle", {"Normal", "Bold"}};
    return e;
}

const EnumInfo& ReflectEnum(TextFont) {
    static const EnumInfo e{"TextFont", {"Display", "Body"}};
    return e;
}

// Listed row by row, so MiddleCenter is 1 * 3 + 1 = 4 here and in the enumeration; the two orders
// must change together.
const EnumInfo& ReflectEnum(TextAnchor) {
    static const EnumInfo e{"TextAnchor",
                            {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                             "LowerLeft", "LowerCenter", "LowerRight"}};
    return e;
}

// A function-local static gives the class one table at one address, which is what TypeInfo::IsA
// compares.
const TypeInfo& Text::StaticType() {
    static const TypeInfo t = DefineType<Text, Behaviour>(
        "Text", {Field("text", &Text::text), Field("fontSize", &Text::fontSize), Field("fontStyle", &Text::fontStyle),
                 Field("font", &Text::font), Field("alignment", &Text::alignment), Field("color", &Text::color),
                 Field("raycastTarget", &Text::raycastTarget)});
    return t;
}

}  // namespace kestrune
