// The demo scene and its controller.
#include "app/demo_scene.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio_clip.h"
#include "platform/audio_source.h"
#include "platform/button.h"
#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/light.h"
#include "platform/mesh_builder.h"
#include "platform/mesh_renderer.h"
#include "platform/post_process_volume.h"
#include "platform/rect_transform.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Moves the left figure with the arrows, swings its arms while it walks, turns both figures to
// face each other, plays the tone, switches the looks and writes the status line.
class DemoController : public Behaviour {
    KESTRUNE_COMPONENT(DemoController)
public:
    // BuildDemo fills these after adding the component. Update tests each reference before using
    // it, so a missing object only switches off its own part of the demo.
    Ref<GameObject> player, enemy, playerArmL, playerArmR;
    Ref<Image> hpLeft, hpRight;
    Ref<Text> status;
    Ref<AudioSource> tone;
    AudioClipPtr toneClip;
    PostProcessProfilePtr profile;
    float walkTime = 0;

    // Movement comes first because the facing test needs this frame's position. The status line
    // comes last, so it shows the toggles and scale changes made in the same frame.
    void Update() override {
        World& w = world();
        const Input& in = w.input;
        const float dt = w.time.deltaTime;
        if (GameObject* p = player.Get()) {
            Vector3 pos = p->transform().localPosition;
            // Opposite keys cancel to 0, so holding both arrows counts as standing still, for the
            // arm swing as well.
            float dx = (in.GetKey(KeyCode::RightArrow) ? 1.0f : 0.0f) - (in.GetKey(KeyCode::LeftArrow) ? 1.0f : 0.0f);
            float dz = (in.GetKey(KeyCode::UpArrow) ? 1.0f : 0.0f) - (in.GetKey(KeyCode::DownArrow) ? 1.0f : 0.0f);
            // Speeds are per second, scaled by dt: at 1/60 s a sideways step is 0.05 units. The
            // limits keep the figure on the 16 by 5 floor, whose edges lie at 8 and 2.5 from the
            // centre.
            pos.x = Mathf::Clamp(pos.x + dx * 3.0f * dt, -6.0f, 6.0f);
            pos.z = Mathf::Clamp(pos.z + dz * 2.0f * dt, -2.0f, 2.0f);
            p->transform().localPosition = pos;
            // Falls back to 0 as soon as the figure stops, so the sine is 0 and the arms hang
            // straight instead of freezing in mid-swing. At 9 radians a second a full swing takes
            // about 0.7 s.
            walkTime = (dx != 0 || dz != 0) ? walkTime + dt : 0;
            float swing = 35 * std::sin(walkTime * 9);
            if (GameObject* a = playerArmL.Get()) a->transform().SetLocalEulerAngles({swing, 0, 0});
            if (GameObject* a = playerArmR.Get()) a->transform().SetLocalEulerAngles({-swing, 0, 0});
            if (GameObject* e = enemy.Get()) {
                // Facing by mirroring, as fighters do: scale z +1 looks right, -1 looks left.
                bool enemyOnRight = e->transform().localPosition.x >= pos.x;
                // Figures are built looking along +z, so the 90 degree turn points them along +x
                // and a z scale of -1 flips that to -x. Both sides use the same flag, with equal x
                // counting as right, so the two never face the same way.
                p->transform().localRotation = Quaternion::Euler(0, 90, 0);
                p->transform().localScale = {1, 1, enemyOnRight ? 1.0f : -1.0f};
                e->transform().localRotation = Quaternion::Euler(0, 90, 0);
                e->transform().localScale = {1, 1, enemyOnRight ? -1.0f : 1.0f};
            }
        }
        if (in.GetKeyDown(KeyCode::J) || in.GetKeyDown(KeyCode::Space) || in.GetKeyDown(KeyCode::PadA))
            if (AudioSource* s = tone.Get()) s->PlayOneShot(toneClip, 0.8f);

        Graphics& g = w.graphics();
        // The profile is the one BuildDemo also gives to the PostProcessVolume, so flipping a flag
        // here changes the look on screen.
        if (profile) {
            if (in.GetKeyDown(KeyCode::Alpha1)) profile->ambientOcclusion.active = !profile->ambientOcclusion.active;
            if (in.GetKeyDown(KeyCode::Alpha2)) profile->bloom.active = !profile->bloom.active;
            if (in.GetKeyDown(KeyCode::Alpha3)) profile->vignette.active = !profile->vignette.active;
            if (in.GetKeyDown(KeyCode::Alpha4)) profile->colorGrading.active = !profile->colorGrading.active;
            if (in.GetKeyDown(KeyCode::Alpha5)) profile->depthOfField.active = !profile->depthOfField.active;
        }
        if (in.GetKeyDown(KeyCode::Alpha6)) {
            // A reference into the graphics settings, so the assignment takes effect there. The
            // cycle is 0, 2, 4, 8 and back to 0; a value outside it also goes to 0.
            int& aa = g.quality.antiAliasing;
            aa = aa == 0 ? 2 : aa == 2 ? 4 : aa == 4 ? 8 : 0;
        }
        if (in.GetKeyDown(KeyCode::Alpha7)) g.ResizeBuffers(g.widthScaleFactor() - 0.1f, g.heightScaleFactor() - 0.1f);
        if (in.GetKeyDown(KeyCode::Alpha8)) g.ResizeBuffers(g.widthScaleFactor() + 0.1f, g.heightScaleFactor() + 0.1f);

        // The bars drain and refill, to show the fill amount moving.
        float t = float(std::fmod(w.time.time, 8.0) / 8.0);
        // t climbs from 0 to 1 over 8 seconds and then jumps back. At 10 seconds it is 0.25, so
        // the left bar shows 0.825 and the right one 0.475.
        if (Image* i = hpLeft.Get()) i->fillAmount = 1 - 0.7f * t;
        if (Image* i = hpRight.Get()) i->fillAmount = 0.3f + 0.7f * t;

        if (Text* s = status.Get()) {
            FrameTiming timing[1];
            // The capture has to come before the read. When no timing comes back, the line prints
            // 0.00 for both times instead of reading the unfilled array.
            g.CaptureFrameTimings();
            bool timed = g.GetLatestTimings(1, timing) == 1;
            char line[256];
            // snprintf cuts the text at the buffer's size. Without a profile the short-circuit
            // tests print OFF for each effect.
            std::snprintf(line, sizeof line,
                          "AO %s  BLOOM %s  VIGNETTE %s  GRADING %s  DOF %s  |  MSAA %dx  |  SCALE %.1f  |  CPU %.2f "
                          "ms  GPU %.2f ms",
                          profile && profile->ambientOcclusion.active ? "ON" : "OFF",
                          profile && profile->bloom.active ? "ON" : "OFF",
                          profile && profile->vignette.active ? "ON" : "OFF",
                          profile && profile->colorGrading.active ? "ON" : "OFF",
                          profile && profile->depthOfField.active ? "ON" : "OFF", g.quality.antiAliasing,
                          double(g.widthScaleFactor()), timed ? timing[0].cpuFrameTime : 0.0,
                          timed ? timing[0].gpuFrameTime : 0.0);
            s->text = line;
        }
    }
};

// The static is built on the first call and later calls return the same object, so the reference
// stays valid for whoever registers it.
const TypeInfo& DemoController::StaticType() {
    static const TypeInfo t = DefineType<DemoController, Behaviour>("DemoController", {});
    return t;
}

// A short bell-like tone: a sine with a quick attack and an exponential fade.
AudioClipPtr MakeTone() {
    const int rate = 44100;
    // Multiplying before dividing matters in integers: 44100 * 3 / 10 is 13230 frames, or 0.3 s,
    // while 3 / 10 on its own would be 0.
    const int frames = rate * 3 / 10;
    std::vector<int16_t> pcm(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        double t = double(i) / rate;
        // The attack rises over the first 5 ms, about 220 samples, so the tone starts without a
        // click. The fade has brought it down to about 3% by the last sample.
        double envelope = std::min(1.0, t / 0.005) * std::exp(-t * 12);
        double wave = std::sin(2 * 3.14159265358979 * 660 * t) + 0.3 * std::sin(2 * 3.14159265358979 * 1320 * t);
        // The two sines can add up to at most 1.3, so dividing by that keeps the wave within -1 to
        // 1 and the peak of 28000 inside the int16_t range.
        pcm[size_t(i)] = int16_t(std::lround(wave / 1.3 * envelope * 28000));
    }
    std::string error;
    return AudioClip::Create("demo tone", rate, 1, std::move(pcm), error);
}

// Creates one object with a mesh and returns its renderer, so a caller can go on to gameObject()
// to hang children on it or set castShadows. The position is relative to the parent; the stage
// pieces pass a null parent.
MeshRenderer& Part(World& w, const char* name, GameObject* parent, MeshPtr mesh, Vector3 at, Color color,
                   Vector3 euler = {}, float shininess = 0.3f) {
    GameObject& o = w.CreateObject(name, parent);
    o.transform().localPosition = at;
    o.transform().SetLocalEulerAngles(euler);
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material.baseColor = color;
    r.material.shininess = shininess;
    return r;
}

// Filled by position in BuildDemo, so changing the order of these fields would recolour both
// figures.
struct Palette {
    Color skin, cloth, armour, accent;
};

// Plain pointers to objects created in the World, not owned here. BuildDemo copies them into the
// controller's references.
struct Figure {
    GameObject* root = nullptr;
    GameObject* armL = nullptr;
    GameObject* armR = nullptr;
};

// A figure of 22 parts in a hierarchy (hips at the root), about 1.8 m tall, looking along +z.
Figure BuildFigure(World& w, const char* name, Vector3 at, const Palette& c) {
    // The root sits at foot level and the hips 0.95 above it. Going down the leg, 0.95 - 0.26 -
    // 0.42 - 0.27 comes to 0, so the position given to a figure is where its feet go.
    Figure f;
    GameObject& root = w.CreateObject(name);
    root.transform().localPosition = at;
    f.root = &root;
    MeshPtr limb = MakeCapsule(0.07f, 0.42f);
    MeshPtr shin = MakeCapsule(0.065f, 0.46f);
    GameObject* hips = &Part(w, "Hips", &root, MakeBox({0.34f, 0.16f, 0.2f}), {0, 0.95f, 0}, c.cloth).gameObject();
    Part(w, "Belt", hips, MakeTorus(0.16f, 0.03f), {0, 0.07f, 0}, c.accent);
    GameObject* torso = &Part(w, "Torso", hips, MakeCylinder(0.14f, 0.3f), {0, 0.2f, 0}, c.cloth).gameObject();
    GameObject* chest =
        &Part(w, "Chest", torso, MakeBox({0.42f, 0.26f, 0.24f}), {0, 0.25f, 0}, c.armour, {}, 0.7f).gameObject();
    GameObject* neck = &Part(w, "Neck", chest, MakeCylinder(0.05f, 0.1f), {0, 0.17f, 0}, c.skin).gameObject();
    GameObject* head = &Part(w, "Head", neck, MakeSphere(0.12f), {0, 0.14f, 0}, c.skin).gameObject();
    Part(w, "Helmet", head, MakeCone(0.13f, 0.16f), {0, 0.1f, 0}, c.accent, {}, 0.8f);
    for (int side = 0; side < 2; ++side) {
        // Mirrors the x offsets: the left shoulder lands at -0.25 and the right one at 0.25. Both
        // name lists keep the same order, so one index means the same part on either side.
        float s = side == 0 ? -1.0f : 1.0f;
        const char* n[] = {"ShoulderL", "ArmL", "ForearmL", "HandL", "ThighL", "ShinL", "FootL"};
        const char* m[] = {"ShoulderR", "ArmR", "ForearmR", "HandR", "ThighR", "ShinR", "FootR"};
        const char** names = side == 0 ? n : m;
        Part(w, names[0], chest, MakeSphere(0.085f), {0.25f * s, 0.08f, 0}, c.armour, {}, 0.7f);
        // The forearm and hand hang below this object, so the controller swings the whole arm,
        // blade included, by turning this one transform.
        GameObject* arm = &Part(w, names[1], chest, limb, {0.27f * s, -0.1f, 0}, c.cloth).gameObject();
        GameObject* fore = &Part(w, names[2], arm, limb, {0, -0.32f, 0.02f}, c.skin, {-20, 0, 0}).gameObject();
        Part(w, names[3], fore, MakeSphere(0.06f), {0, -0.24f, 0}, c.skin);
        GameObject* thigh =
            &Part(w, names[4], hips, MakeCapsule(0.085f, 0.46f), {0.1f * s, -0.26f, 0}, c.cloth).gameObject();
        GameObject* shinPart = &Part(w, names[5], thigh, shin, {0, -0.42f, 0}, c.armour).gameObject();
        Part(w, names[6], shinPart, MakeBox({0.1f, 0.07f, 0.22f}), {0, -0.27f, 0.05f}, c.accent);
        (side == 0 ? f.armL : f.armR) = arm;
        if (side == 1) {
            // The hand's renderer wasn't kept, so it is looked up by the name it was created with
            // just above. The blade's centre at 0.42 with a length of 0.8 makes it start 0.02 in
            // front of the hand's centre.
            GameObject* hand = fore->FindChild(names[3]);
            Part(w, "Blade", hand, MakeBox({0.025f, 0.08f, 0.8f}), {0, 0, 0.42f}, {0.85f, 0.88f, 0.92f, 1}, {}, 0.95f);
        }
    }
    return f;
}

// Both anchors are set to the same point, so the element doesn't stretch with its parent and
// sizeDelta is its actual size. Anchor and pivot {0, 1} with position {60, -60} put the top left
// corner 60 in and 60 down.
RectTransform& Rect(GameObject& o, Vector2 anchor, Vector2 pivot, Vector2 position, Vector2 size) {
    RectTransform& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = pivot;
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return rt;
}

// Returns the Text so that a caller can chain a colour onto it or, as for the status line, keep it
// for later updates.
Text& Label(World& w, GameObject* parent, const char* name, const std::string& s, Vector2 anchor, Vector2 pivot,
            Vector2 position, Vector2 size, int fontSize, TextFont font, FontStyle style, TextAnchor align) {
    GameObject& o = w.CreateObject(name, parent);
    Rect(o, anchor, pivot, position, size);
    Text& t = o.AddComponent<Text>();
    t.text = s;
    t.fontSize = fontSize;
    t.font = font;
    t.fontStyle = style;
    t.alignment = align;
    return t;
}

// Builds a frame with a fill inside it and returns the fill, so a change to fillAmount moves the
// coloured part and leaves the outline whole. The corner radius of 22 is half the height of 44,
// which gives round ends.
Image& Bar(World& w, GameObject* parent, const char* name, Vector2 anchor, Vector2 pivot, Vector2 position,
           Color bottom, Color top, bool mirrored) {
    GameObject& frame = w.CreateObject(name, parent);
    Rect(frame, anchor, pivot, position, {640, 44});
    Image& back = frame.AddComponent<Image>();
    back.color = {0.05f, 0.05f, 0.08f, 0.75f};
    back.cornerRadius = 22;
    back.outlineColor = {1, 1, 1, 0.9f};
    back.outlineWidth = 4;
    GameObject& fill = w.CreateObject("Fill", &frame);
    fill.AddComponent<RectTransform>().Stretch();
    if (mirrored) fill.transform().localScale = {-1, 1, 1};  // fills from the right
    Image& img = fill.AddComponent<Image>();
    img.color = bottom;
    img.useGradient = true;
    img.gradientTop = top;
    img.cornerRadius = 22;
    return img;
}

// Builds the scene from the back forwards: stage, figures, look, HUD, then the controller, which
// needs pointers to what came before it.
void BuildDemo(World& w) {
    Graphics& g = w.graphics();
    RenderSettings& rs = g.renderSettings;
    // These settings belong to the World's graphics, not to this scene, so they are reset first to
    // drop what an earlier scene may have left.
    rs = RenderSettings{};
    rs.fog = true;
    // Fog starts beyond the pillars, the furthest of which is about 13 units from the camera, so
    // it fades the outer ground and leaves the figures clear.
    rs.fogStartDistance = 14;
    rs.fogEndDistance = 60;
    rs.fogColor = {0.62f, 0.70f, 0.80f, 1};
    rs.ambientLight = {0.34f, 0.36f, 0.42f, 1};

    GameObject& camObject = w.CreateObject("Main Camera");
    camObject.tag = "MainCamera";
    camObject.transform().localPosition = {0, 1.9f, -7.5f};
    camObject.transform().SetLocalEulerAngles({8, 0, 0});
    camObject.AddComponent<Camera>().fieldOfView = 55;

    GameObject& sun = w.CreateObject("Sun");
    sun.transform().SetLocalEulerAngles({48, -35, 0});
    Light& light = sun.AddComponent<Light>();
    light.color = {1, 0.96f, 0.88f, 1};
    light.intensity = 0.95f;
    light.shadowStrength = 0.75f;

    // The stage: a floor, a walkway, pillars and lamps, the props merged into one mesh.
    // The ground and the floor take shadows but cast none (nothing lies below them).
    Part(w, "Ground", nullptr, MakePlane(80, 80, 4), {0, 0, 0}, {0.36f, 0.42f, 0.33f, 1}, {}, 0.05f).castShadows =
        false;
    // The box is 0.2 high and centred at 0.1, so its top is at 0.2, the height at which both
    // figures are placed.
    Part(w, "Floor", nullptr, MakeBox({16, 0.2f, 5}), {0, 0.1f, 0}, {0.58f, 0.52f, 0.46f, 1}, {}, 0.25f).castShadows =
        false;
    std::vector<MeshPart> props;
    MeshPtr pillar = MakeCylinder(0.3f, 3.2f, 20), cap = MakeBox({0.9f, 0.25f, 0.9f});
    // Seven pillars from x = -7.5 to 7.5. The heights overlap slightly so no gap shows: a pillar
    // ends at 3.4 and its cap starts at 3.375; the cap ends at 3.625 and the beam starts at 3.6.
    for (int i = -3; i <= 3; ++i) {
        float x = float(i) * 2.5f;
        props.push_back(
            {pillar, Matrix4::TRS({x, 1.8f, 3.2f}, Quaternion::Identity(), Vector3::One()), {0.78f, 0.74f, 0.68f, 1}});
        props.push_back(
            {cap, Matrix4::TRS({x, 3.5f, 3.2f}, Quaternion::Identity(), Vector3::One()), {0.5f, 0.3f, 0.25f, 1}});
    }
    props.push_back({MakeBox({18, 0.6f, 0.8f}),
                     Matrix4::TRS({0, 3.9f, 3.2f}, Quaternion::Identity(), Vector3::One()),
                     {0.45f, 0.28f, 0.22f, 1}});
    // The base colour is white so that the colours given to the separate props show unchanged.
    Part(w, "Props", nullptr, MergeMeshes(props, "props"), {}, Color::White(), {}, 0.2f);
    for (float x : {-7.0f, 7.0f}) {
        MeshRenderer& lamp = Part(w, "Lamp", nullptr, MakeSphere(0.35f), {x, 1.3f, 1.8f}, {1, 0.9f, 0.6f, 1});
        // Red and green go beyond or near 1, above the bloom threshold of 0.85 set below, so the
        // lamps glow when bloom is on.
        lamp.material.emissive = {1.2f, 0.9f, 0.4f, 1};
        lamp.castShadows = false;
    }

    Figure hero = BuildFigure(
        w, "Hero", {-2, 0.2f, 0},
        {{0.93f, 0.76f, 0.62f, 1}, {0.16f, 0.28f, 0.62f, 1}, {0.72f, 0.74f, 0.80f, 1}, {0.90f, 0.72f, 0.20f, 1}});
    Figure rival = BuildFigure(
        w, "Rival", {2, 0.2f, 0},
        {{0.75f, 0.55f, 0.42f, 1}, {0.55f, 0.12f, 0.12f, 1}, {0.22f, 0.22f, 0.25f, 1}, {0.85f, 0.30f, 0.10f, 1}});

    PostProcessProfilePtr look = g.CreateProfile("Demo");
    look->colorGrading.active = true;
    look->colorGrading.contrast = 1.08f;
    look->colorGrading.saturation = 1.12f;
    look->vignette.active = true;
    // Bloom and depth of field only get their values here, without being switched on; keys 2 and 5
    // toggle them. The focus distance of 7.5 matches the camera's z distance to the figures.
    look->bloom.threshold = 0.85f;
    look->depthOfField.focusDistance = 7.5f;
    look->depthOfField.aperture = 1.5f;
    GameObject& volume = w.CreateObject("Post Processing");
    volume.AddComponent<PostProcessVolume>().profile = look;

    // The HUD.
    GameObject& canvas = w.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>().Stretch();
    Image& hpL =
        Bar(w, &canvas, "HpLeft", {0, 1}, {0, 1}, {60, -60}, {0.85f, 0.12f, 0.10f, 1}, {1, 0.55f, 0.25f, 1}, false);
    Image& hpR =
        Bar(w, &canvas, "HpRight", {1, 1}, {1, 1}, {-60, -60}, {0.85f, 0.12f, 0.10f, 1}, {1, 0.55f, 0.25f, 1}, true);
    Label(w, &canvas, "Title", "KESTRUNE", {0.5f, 1}, {0.5f, 1}, {0, -30}, {600, 130}, 110, TextFont::Display,
          FontStyle::Bold, TextAnchor::MiddleCenter)
        .color = {1, 0.92f, 0.7f, 1};
    Label(w, &canvas, "NameLeft", "HERO 99", {0, 1}, {0, 1}, {64, -112}, {500, 60}, 48, TextFont::Display,
          FontStyle::Normal, TextAnchor::UpperLeft);
    Label(w, &canvas, "NameRight", "\xe5\xaf\xb9\xe6\x89\x8b RIVAL", {1, 1}, {1, 1}, {-64, -112}, {500, 60}, 40,
          TextFont::Body, FontStyle::Bold, TextAnchor::UpperRight);
    Text& status = Label(w, &canvas, "Status", "", {0.5f, 0}, {0.5f, 0}, {0, 24}, {1800, 50}, 26, TextFont::Body,
                         FontStyle::Normal, TextAnchor::LowerCenter);
    Label(w, &canvas, "Help",
          "Arrows / d-pad move \xc2\xb7 J or A plays a tone \xc2\xb7 1-5 effects \xc2\xb7 6 MSAA \xc2\xb7 7 / 8 render "
          "scale",
          {0.5f, 0}, {0.5f, 0}, {0, 80}, {1800, 50}, 30, TextFont::Body, FontStyle::Normal, TextAnchor::LowerCenter)
        .color = {0.85f, 0.9f, 1, 1};

    GameObject& button = w.CreateObject("ColourButton", &canvas);
    Rect(button, {1, 0}, {1, 0}, {-60, 150}, {300, 110});
    Image& face = button.AddComponent<Image>();
    face.color = {0.2f, 0.55f, 0.9f, 1};
    face.cornerRadius = 30;
    face.outlineColor = {1, 1, 1, 1};
    face.outlineWidth = 5;
    Button& click = button.AddComponent<Button>();
    Label(w, &button, "Caption", "CLICK ME", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 110}, 52, TextFont::Display,
          FontStyle::Bold, TextAnchor::MiddleCenter);
    // The click handler holds a Ref and tests it on each click instead of keeping a bare pointer
    // to the image.
    Ref<Image> faceRef(&face);
    // The counter lives inside the handler and goes up before use, so the first click picks colour
    // 1; colour 0 is the one the button starts with. The fourth click returns to it.
    click.onClick.AddListener([faceRef, n = 0]() mutable {
        static const Color colours[] = {
            {0.2f, 0.55f, 0.9f, 1}, {0.9f, 0.35f, 0.2f, 1}, {0.25f, 0.75f, 0.35f, 1}, {0.75f, 0.3f, 0.85f, 1}};
        if (Image* i = faceRef.Get()) i->color = colours[++n % 4];
    });

    GameObject& controller = w.CreateObject("Demo");
    AudioSource& source = controller.AddComponent<AudioSource>();
    // Keeps the scene silent at the start; the controller plays the clip on a key press.
    source.playOnAwake = false;
    DemoController& c = controller.AddComponent<DemoController>();
    c.player = hero.root;
    c.enemy = rival.root;
    c.playerArmL = hero.armL;
    c.playerArmR = hero.armR;
    c.hpLeft = &hpL;
    c.hpRight = &hpR;
    c.status = &status;
    c.tone = &source;
    c.toneClip = MakeTone();
    c.profile = look;
}

}  // namespace

void RegisterDemoScene(World& world) {
    // Registers the controller's type along with the scene that uses it. BuildDemo is handed over
    // as a function, so nothing is created here.
    world.types.Register(DemoController::StaticType());
    world.scenes.Register(SceneDef{"Demo", -1, BuildDemo});
}

}  // namespace kestrune
