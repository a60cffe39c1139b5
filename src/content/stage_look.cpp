// Stage looks into the World's render settings.
#include "content/stage_look.h"

#include "platform/graphics.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace kestrune {

// The description is built on the first call and shared afterwards. A new look field has to be
// listed here as well as in ApplyTo.
const TypeInfo& StageLook::StaticType() {
    using S = StageLook;
    static const TypeInfo t =
        DefineType<S, Behaviour>("StageLook", {Field("ambientLight", &S::ambientLight), Field("fogColor", &S::fogColor),
                                               Field("fogStartDistance", &S::fogStartDistance),
                                               Field("fogEndDistance", &S::fogEndDistance), Field("skyTop", &S::skyTop),
                                               Field("skyHorizon", &S::skyHorizon), Field("skyBottom", &S::skyBottom)});
    return t;
}

// Values are copied, so changing a field later has no effect on the settings until this runs
// again.
void StageLook::ApplyTo(RenderSettings& s) const {
    s.ambientLight = ambientLight;
    s.fog = true;
    s.fogMode = FogMode::Linear;
    s.fogColor = fogColor;
    s.fogStartDistance = fogStartDistance;
    s.fogEndDistance = fogEndDistance;
    s.skyTop = skyTop;
    s.skyHorizon = skyHorizon;
    s.skyBottom = skyBottom;
}

// The stage enabled last wins, since nothing here puts back the earlier settings on disable.
void StageLook::OnEnable() { ApplyTo(world().graphics().renderSettings); }

}  // namespace kestrune
