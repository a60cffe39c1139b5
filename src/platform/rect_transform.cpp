// RectTransform's reflection table and helpers; the layout itself is in ui_layout.cpp.
// Depends on reflect.h.
#include "platform/rect_transform.h"

#include "platform/reflect.h"

namespace kestrune {

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}

const TypeInfo& RectTransform::StaticType() {
    static const TypeInfo t = DefineType<RectTransform, Component>(
        "RectTransform", {Field("anchoredPosition", &RectTransform::anchoredPosition),
                          Field("sizeDelta", &RectTransform::sizeDelta), Field("anchorMin", &RectTransform::anchorMin),
                          Field("anchorMax", &RectTransform::anchorMax), Field("pivot", &RectTransform::pivot)});
    return t;
}

}  // namespace kestrune
