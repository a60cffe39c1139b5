// Portraits and stage pictures: rendered in a booth World when a studio exists, drawn by code else.
#include "scenes/portrait_gallery.h"

#include <algorithm>
#include <cmath>

#include "content/facing_frame.h"
#include "content/part_mesh.h"
#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/graphics.h"
#include "platform/light.h"
#include "platform/picture_studio.h"
#include "platform/world.h"
#include "scenes/display_model.h"
#include "scenes/stage_template.h"

namespace kestrune {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Twelve steps of 1/60 make 0.2 seconds of booth time.
constexpr int kPoseFrames = 12;  // the idle clip has set the bones by then

// A small RGBA canvas for the pictures drawn by code.
struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    // Four bytes per pixel, row by row from the top, starting as opaque white.
    Canvas(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height) * 4, 255) {}
    // Pixels outside the canvas are dropped, so shapes may run over the edge. Channels are clamped
    // before scaling, so 1.2 is stored as 255 and 0.5 as 128; the colour's own alpha is ignored
    // and every pixel stays opaque.
    void Put(int x, int y, Color c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        p[0] = uint8_t(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
        p[1] = uint8_t(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
        p[2] = uint8_t(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
        p[3] = 255;
    }
    // Fills where `inside(u, v)` holds, u and v the pixel centre in 0..1 from the top left.
    template <class F>
    void Fill(Color c, F inside) {
        // Tests every pixel, so the cost depends on the canvas and not on the shape; a later fill
        // covers an earlier one.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (inside((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h))) Put(x, y, c);
    }
    // Moves the pixels out, so the canvas is finished after this call. The error text is dropped,
    // and callers have only the returned pointer to go by.
    PicturePtr Finish(const std::string& name) {
        std::string error;
        return MakePicture(name, w, h, std::move(px), error);
    }
};

// Scales the colour but sets alpha to 1.
Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, 1}; }

// Rendered and drawn portraits use the same name, so a picture's name does not tell which way it
// was made.
std::string PortraitName(int i) { return "Portrait" + std::to_string(i); }
std::string StagePictureName(int i) { return "StagePicture" + std::to_string(i); }

// Sets the local pose, which is the world pose only for a camera without a parent; `eye` and
// `target` must differ to give a direction.
void Aim(GameObject& camera, Vector3 eye, Vector3 target) {
    camera.transform().localPosition = eye;
    camera.transform().localRotation = LookRotation(target - eye);
}

}  // namespace

// A character without skins gets the default SkinDef's colours. `size` must be above 1, since the
// background gradient divides by size - 1.
PicturePtr PlaceholderPortrait(const CharacterDef& c, int size) {
    const SkinDef fallback{};
    const SkinDef& s = c.skins.empty() ? fallback : c.skins.front();
    Canvas canvas(size, size);
    const Color top = Darker(s.Of(PaletteRole::Primary), 0.55f), bottom = Darker(s.Of(PaletteRole::Secondary), 0.35f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) canvas.Put(x, y, Lerp(top, bottom, float(y) / float(size - 1)));
    // The inner function copies the centre and radius, because it is used after this call's
    // parameters are gone.
    auto disc = [](float cx, float cy, float r) {
        return [=](float u, float v) { return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= r * r; };
    };
    // Shoulders, the head and its hair, a collar in the accent colour.
    canvas.Fill(s.Of(PaletteRole::Primary),
                [](float u, float v) { return v > 0.66f && std::fabs(u - 0.5f) < 0.22f + (v - 0.66f) * 0.9f; });
    canvas.Fill(s.Of(PaletteRole::Accent),
                [](float u, float v) { return v > 0.64f && v < 0.7f && std::fabs(u - 0.5f) < 0.12f; });
    canvas.Fill(s.Of(PaletteRole::Skin), disc(0.5f, 0.42f, 0.17f));
    // Painted last, over the skin: its circle is slightly larger and higher than the head's, and
    // the cut at 0.36 leaves the face below free.
    canvas.Fill(s.Of(PaletteRole::Hair),
                [d = disc(0.5f, 0.4f, 0.18f)](float u, float v) { return v < 0.36f && d(u, v); });
    return canvas.Finish(PortraitName(c.index));
}

PicturePtr PlaceholderStage(const StageDef& s, int width, int height) {
    Canvas canvas(width, height);
    // Three fifths down in whole pixels: a height of 360 puts the first floor row at 216. The
    // backdrop's lower limit of 0.6 is the same line.
    const int horizon = height * 3 / 5;
    for (int y = 0; y < height; ++y) {
        Color c;
        // Runs from skyTop in row 0 to skyHorizon in the last row above the floor; the max keeps
        // very small pictures from dividing by zero.
        if (y < horizon) c = Lerp(s.skyTop, s.skyHorizon, float(y) / float(std::max(1, horizon - 1)));
        else c = ((y - horizon) / std::max(1, height / 16)) % 2 ? s.floorStripe : s.floorColor;
        for (int x = 0; x < width; ++x) canvas.Put(x, y, c);
    }
    canvas.Fill(s.backdropColor, [&](float u, float v) {
        // The two waves add at most 0.13, so the ridge stays between 0.32 and 0.58 and there is a
        // strip of backdrop above 0.6 at every column.
        const float ridge = 0.45f + 0.08f * std::sin(u * 9.0f) + 0.05f * std::sin(u * 23.0f);
        return v > ridge && v < 0.6f;
    });
    return canvas.Finish(StagePictureName(s.index));
}

// Returns the member itself: what it holds can change from drawn to rendered pictures when a later
// call succeeds in rendering.
const std::vector<PicturePtr>& PortraitGallery::Characters(World& world) {
    Make(world);
    return characters_;
}

const std::vector<PicturePtr>& PortraitGallery::Stages(World& world) {
    Make(world);
    return stages_;
}

// Tries to render on each call until it works or fails for good. Placeholders fill in meanwhile,
// so a studio that appears later still replaces them.
void PortraitGallery::Make(World& world) {
    if (rendered_) return;
    if (Render(world)) {
        rendered_ = true;
        return;
    }
    if (!characters_.empty()) return;  // the placeholders are made once as well
    for (const CharacterDef& c : content_->characters) characters_.push_back(PlaceholderPortrait(c, kPortraitSize));
    for (const StageDef& s : content_->stages) stages_.push_back(PlaceholderStage(s, kStageWidth, kStageHeight));
}

bool PortraitGallery::Render(World& world) {
    PictureStudio* studio = world.graphics().studio;
    // Having no studio is not recorded as a failure, so the next call looks again; a failed render
    // is, and is not repeated.
    if (!studio || renderFailed_) return false;
    // A World of its own: its lights, sky and objects never show in the screen being built.
    World booth(Prefs::InMemory(), WorldSettings{1, false});
    World::Scope scope(booth);
    PartMeshes meshes;
    TemplateOptions visual;
    GameObject& camera = booth.CreateObject("Camera");
    camera.tag = "MainCamera";
    Camera& lens = camera.AddComponent<Camera>();
    lens.framedAspect = 0;  // square portraits and stage cards keep the framing chosen below
    GameObject& sun = booth.CreateObject("Sun");
    sun.transform().localRotation = LookRotation({0.45f, -0.7f, -0.55f});
    sun.AddComponent<Light>().shadows = false;

    // Collected locally and moved to the members only when every picture succeeded, so a
    // half-finished set is never shown.
    std::vector<PicturePtr> characters, stages;
    std::string error;
    bool ok = true;
    for (const CharacterDef& c : content_->characters) {
        const SkinDef& s = c.skins.front();
        RenderSettings& look = booth.graphics().renderSettings;
        look.fog = false;
        look.ambientLight = {0.45f, 0.45f, 0.5f, 1};
        look.skyTop = Darker(s.Of(PaletteRole::Primary), 0.45f);
        look.skyHorizon = Darker(s.Of(PaletteRole::Accent), 0.6f);
        look.skyBottom = look.skyHorizon;
        lens.fieldOfView = 28;
        // Declared outside the inner block because the batch has to end, and the components wake,
        // before the booth is stepped.
        GameObject* built = nullptr;
        {
            // Fields are wired before the components wake, as for a template.
            World::BuildBatch batch(booth);
            built = &BuildDisplayModel(booth, *content_, c.index, DisplaySide::Player, "Model", visual, meshes);
        }
        GameObject& model = *built;
        for (int f = 0; f < kPoseFrames; ++f) booth.Step(kFrame);
        // The camera's heights scale with the character. At a height of 1 the eye is at 1.68 and
        // looks at 1.56, slightly down on the face, from about 2.4 away.
        const float h = c.model.height;
        // From the model's left, the side away from the weapon hand.
        Aim(camera, {-0.8f, 1.68f * h, 2.3f}, {0, 1.56f * h, 0});
        PicturePtr p = studio->Render(booth, kPortraitSize, kPortraitSize, PortraitName(c.index), error);
        if (!p) ok = false;
        characters.push_back(p);
        // The old model is removed, and the booth stepped once more, before the next one is built,
        // so that two characters do not share a portrait.
        booth.Destroy(&model);
        booth.Step(kFrame);
        if (!ok) break;
    }
    sun.SetActive(false);  // each stage brings its own sun
    // `ok` in the condition skips every stage after a failed portrait and ends the loop at the
    // first failed stage.
    for (size_t i = 0; ok && i < content_->stages.size(); ++i) {
        lens.fieldOfView = 45;
        GameObject* built = nullptr;
        {
            World::BuildBatch batch(booth);
            built = &BuildStage(booth, *content_, int(i), visual, meshes);
        }
        GameObject& stage = *built;
        stage.SetActive(true);  // a stage is built hidden until a fight shows it
        booth.Step(kFrame);
        Aim(camera, {0, 2.6f, -9.0f}, {0, 1.6f, 2.0f});
        PicturePtr p = studio->Render(booth, kStageWidth, kStageHeight, StagePictureName(int(i)), error);
        if (!p) ok = false;
        stages.push_back(p);
        booth.Destroy(&stage);
        booth.Step(kFrame);
    }
    if (!ok) {
        world.log.Error("Portraits: " + error + "; the screens show drawn pictures instead");
        // Stops further attempts, so the error is logged once; Make then falls back to the drawn
        // pictures.
        renderFailed_ = true;
        return false;
    }
    // Replaces any placeholders made by earlier calls.
    characters_ = std::move(characters);
    stages_ = std::move(stages);
    return true;
}

}  // namespace kestrune
