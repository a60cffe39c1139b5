// Image's reflection table: the picture reads as its name (pictures are set from code).
// Depends on reflect.h.
#include "platform/image.h"

#include "platform/reflect.h"

namespace kestrune {

const TypeInfo& Image::StaticType() {
    static const TypeInfo t = DefineType<Image, Behaviour>(
        "Image", {Field("color", &Image::color),
                  Property("picture", &Image::pictureName, static_cast<void (Image::*)(std::string)>(nullptr)),
                  Field("useGradient", &Image::useGradient), Field("gradientTop", &Image::gradientTop),
                  Field("cornerRadius", &Image::cornerRadius), Field("outlineColor", &Image::outlineColor),
                  Field("outlineWidth", &Image::outlineWidth), Field("raycastTarget", &Image::raycastTarget),
                  Field("fillAmount", &Image::fillAmount)});
    return t;
}

}  // namespace kestrune
