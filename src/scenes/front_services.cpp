// Texts and readouts of every scene.
#include "scenes/front_services.h"

#include "frontend/desktop_settings.h"
#include "frontend/dynamic_resolution.h"
#include "frontend/interface_texts.h"
#include "frontend/localize_text.h"
#include "frontend/readout_switch.h"
#include "frontend/show_fps.h"
#include "frontend/ui_builder.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrune {

namespace {
constexpr int kReadoutCanvasOrder = 90;  // above the panels, below the fades
}  // namespace

void AddFrontServices(World& world) {
    auto& texts = world.CreateObject("LocalizeText").AddComponent<LocalizeText>();
    texts.englishText = EnglishTexts();
    texts.chinaText = ChineseTexts();

    GameObject& canvas = MakeCanvas(world, "ReadoutCanvas", kReadoutCanvasOrder);
    // Dark plates under the readouts: they stand over the title, the bars and the names, which
    // otherwise ran through their letters.
    auto plate = [&](const char* name, const UIRect& rect) {
        Image& image = MakeImage(world, canvas, name, rect, Rgba(0, 0, 0, 0.65f), 8);
        image.raycastTarget = false;
        image.SetEnabled(false);
        return &image;
    };
    Image* fpsPlate = plate("FPSReadoutPlate", {kTopLeft, {0, 1}, {6, -6}, {200, 44}});
    Image* resolutionPlate = plate("ResolutionReadoutPlate", {kTopLeft, {0, 1}, {6, -50}, {430, 166}});
    const TextStyle style{26, TextFont::Body, FontStyle::Bold, TextAnchor::UpperLeft, Rgba(255, 255, 160)};
    Text& fps = MakeText(world, canvas, "FPSReadout", {kTopLeft, {0, 1}, {16, -10}, {320, 40}}, "", style);
    fps.gameObject().AddComponent<ShowFPS>().fpsText = &fps;
    Text& resolution =
        MakeText(world, canvas, "ResolutionReadout", {kTopLeft, {0, 1}, {16, -52}, {620, 170}}, "", style);
    auto& dynamic = resolution.gameObject().AddComponent<DynamicResolution>();
    dynamic.screenText = &resolution;
    // The scene starts at the settings' render scale, so F7 / F8 step from the scale in force.
    dynamic.m_widthScale = dynamic.m_heightScale = StoredRenderScale(world);
    auto& readouts = canvas.AddComponent<ReadoutSwitch>();
    readouts.fpsReadout = &fps.gameObject();
    readouts.resolutionReadout = &resolution.gameObject();
    readouts.fpsPlate = fpsPlate;
    readouts.resolutionPlate = resolutionPlate;
}

}  // namespace kestrune
