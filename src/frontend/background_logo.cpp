// The logo screen's fades.
#include "frontend/background_logo.h"

#include "platform/image.h"
#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrune {

// Drives the whole screen from one clock: Update adds the frame time, derives the grey level and
// the logo's alpha from the total, writes them to whichever images and text are set, and finally
// loads the menu.
const TypeInfo& BackgroundLogo::StaticType() {
    static const TypeInfo t = DefineType<BackgroundLogo, Behaviour>(
        "BackgroundLogo",
        {KESTRUNE_FIELD(BackgroundLogo, background), KESTRUNE_FIELD(BackgroundLogo, logo),
         KESTRUNE_FIELD(BackgroundLogo, nameText), KESTRUNE_FIELD(BackgroundLogo, time),
         KESTRUNE_FIELD(BackgroundLogo, color)},
        {});
    return t;
}

void BackgroundLogo::Update() {
    time += world().time.deltaTime;
    const float t = time;
    float alpha = 0;
    if (t <= kDarkAt) {
        // At 0.125 s this gives 0.5, with the logo still at alpha 0.
        color = Mathf::Clamp01(1 - t / kDarkAt);
    } else {
        // At 1 s this is 0.75 / 1.5 = 0.5; from 1.75 s on the clamp holds it at 1 until the menu
        // loads.
        color = Mathf::Clamp01((t - kDarkAt) / kBrightSpan);
        alpha = color;
    }
    if (background) background->color = Color{color, color, color, 1};
    if (logo) logo->color = Color{1, 1, 1, alpha};
    if (nameText) nameText->color.a = alpha;
    if (t > kLoadAfter) world().LoadScene("Menu");
}

}  // namespace kestrune
