// Post-processing volume reflection.
#include "platform/post_process_volume.h"

namespace kestrune {

// Builds the volume's reflection table on the first call and returns that same object afterwards.
// The first three entries bind members directly; the five effect flags go through getters and
// setters, so setting one changes the shared profile for every volume pointing at it.
const TypeInfo& PostProcessVolume::StaticType() {
    static const TypeInfo t = DefineType<PostProcessVolume, Component>(
        "PostProcessVolume",
        {Field("profile", &PostProcessVolume::profile), Field("priority", &PostProcessVolume::priority),
         Field("enabled", &PostProcessVolume::enabled),
         Property("ambientOcclusion", &PostProcessVolume::ambientOcclusion, &PostProcessVolume::SetAmbientOcclusion),
         Property("bloom", &PostProcessVolume::bloom, &PostProcessVolume::SetBloom),
         Property("vignette", &PostProcessVolume::vignette, &PostProcessVolume::SetVignette),
         Property("colorGrading", &PostProcessVolume::colorGrading, &PostProcessVolume::SetColorGrading),
         Property("depthOfField", &PostProcessVolume::depthOfField, &PostProcessVolume::SetDepthOfField)});
    return t;
}

}  // namespace kestrune
