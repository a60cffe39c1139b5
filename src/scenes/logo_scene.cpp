// Building the logo screen.
#include "scenes/logo_scene.h"

#include "content/logo_mark.h"
#include "frontend/background_logo.h"
#include "frontend/ui_builder.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scenes/flow_scenes.h"
#include "scenes/front_services.h"

namespace kestrune {

namespace {

constexpr int kMarkSize = 512;  // pixels of the mark's picture

// The background is made before the logo, and the name is a child of the logo object, so moving
// the logo moves the name with it.
void BuildLogo(World& w, const PicturePtr& mark) {
    AddMainCamera(w, "MainCamera").transform().localPosition = {0, 1, -10};
    AddFrontServices(w);
    GameObject& canvas = MakeCanvas(w, "Canvas", 0);
    GameObject& backgroundObject = MakeStretched(w, canvas, "Background");
    auto& background = backgroundObject.AddComponent<Image>();
    background.color = Color::White();
    // Alpha starts at 0, as does the name's colour below, so nothing of the logo shows before
    // BackgroundLogo fades it in.
    Image& logo = MakeImage(w, canvas, "Logo", {kCenter, kCenter, {0, 90}, {520, 520}}, Color{1, 1, 1, 0});
    logo.picture = mark;
    // The name follows the mark's alpha, so the two fade in as one logo.
    Text& name =
        MakeText(w, logo.gameObject(), "Name", {kBottom, {0.5f, 1}, {0, -20}, {1400, 200}}, "KESTRUNE",
                 TextStyle{190, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Rgba(24, 30, 60, 0)});
    // Created last because it needs the three finished components; it finds nothing by name, so
    // renaming the objects above does not break it.
    auto& controller = w.CreateObject("BackgroundLogo").AddComponent<BackgroundLogo>();
    controller.background = &background;
    controller.logo = &logo;
    controller.nameText = &name;
}

}  // namespace

void RegisterLogoScene(World& world) {
    // Drawn once at registration and shared by every build of the scene. A null mark is only
    // logged, and the screen is registered all the same.
    PicturePtr mark = MakeLogoMark(kMarkSize);
    if (!mark) world.log.Error("Logo: the mark could not be drawn; the logo screen shows the name only");
    world.scenes.Register({"Logo", -1, [mark](World& w) { BuildLogo(w, mark); }});
}

}  // namespace kestrune
