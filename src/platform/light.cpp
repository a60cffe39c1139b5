// Light reflection.
#include "platform/light.h"

#include "platform/reflect.h"

namespace kestrune {

// Builds the type description that lists the light's reflected fields by name, once on the first
// call; later calls return the same object.
const TypeInfo& Light::StaticType() {
    static const TypeInfo t = DefineType<Light, Component>(
        "Light",
        {Field("color", &Light::color), Field("intensity", &Light::intensity), Field("shadows", &Light::shadows),
         Field("shadowStrength", &Light::shadowStrength), Field("enabled", &Light::enabled)});
    return t;
}

}  // namespace kestrune
