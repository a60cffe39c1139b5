// Shared pieces of the front-end screens and their registration.
#include "scenes/front_scene_kit.h"

#include <algorithm>
#include <cmath>

#include "frontend/setup_localize.h"
#include "frontend/ui_navigation.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scenes/character_select_scene.h"
#include "scenes/content_templates.h"
#include "scenes/ready_game_scene.h"
#include "scenes/settings_panel.h"
#include "scenes/victory_scene.h"

namespace kestrune {

namespace {

// Registers the screens around a fight and holds the helpers their builders share.
// RegisterFrontEndScenes makes one kit that the three scene lambdas own together, so the portrait
// gallery and mesh cache are reused each time a screen is built. Models, backdrops and names are
// listed in content order, which lets one position serve for all lists of the same kind. The
// picture functions paint RGBA bytes into a Blank buffer through Put and hand it to MakePicture.
constexpr float kPi = 3.14159265f;

// Four bytes per pixel, all zero, so a pixel that is never painted stays fully clear.
std::vector<uint8_t> Blank(int w, int h) { return std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 0); }

// Coverage scales alpha only; the colour is not premultiplied. Alpha 1 at coverage 0.5 stores 128.
// There is no bounds check, so x and y must lie inside the picture.
void Put(std::vector<uint8_t>& px, int w, int x, int y, Color c, float coverage) {
    uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    p[0] = uint8_t(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
    p[1] = uint8_t(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
    p[2] = uint8_t(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
    p[3] = uint8_t(std::lround(std::clamp(c.a * coverage, 0.0f, 1.0f) * 255));
}

// Inside the star of five points centred at the origin with outer radius 1.
bool InStar(float x, float y) {
    const float r = std::sqrt(x * x + y * y);
    if (r > 1) return false;
    float a = std::atan2(x, y);  // 0 at the top point
    const float sector = 2 * kPi / 5;
    // Folds the angle into half of one 72 degree sector, using the star's symmetry, so one edge
    // stands for all ten: 100 degrees becomes 28, and 60 becomes 12.
    a = std::fmod(std::fabs(a), sector);
    if (a > sector / 2) a = sector - a;
    // The edge from the point (angle 0, radius 1) to the notch (angle sector/2, radius 0.45).
    const float inner = 0.45f;
    const float px = 0, py = 1, qx = inner * std::sin(sector / 2), qy = inner * std::cos(sector / 2);
    const float sx = r * std::sin(a), sy = r * std::cos(a);
    // The sign of the cross product tells the side of the edge. The centre gives about -0.26 and
    // is inside; a point at radius 1 in the notch direction gives about 0.32 and is outside.
    return (qx - px) * (sy - py) - (qy - py) * (sx - px) <= 0;
}

}  // namespace

void RegisterFrontEndScenes(World& world, std::shared_ptr<const Content> content, const TemplateOptions& options) {
    auto kit = std::make_shared<FrontSceneKit>();
    // The gallery takes its copy of the pointer before `content` is moved into the kit below;
    // swapped, it would get null.
    kit->gallery = std::make_shared<PortraitGallery>(content);
    kit->meshes = std::make_shared<PartMeshes>();
    kit->content = std::move(content);
    kit->options = options;
    world.scenes.Register({"CharacterSelect", -1, [kit](World& w) { BuildCharacterSelectScene(w, *kit); }});
    // "ReadyGame" and "Victory" are also registered by RegisterFlowScenes, so this has to run
    // after it for these builders to win.
    world.scenes.Register({"ReadyGame", -1, [kit](World& w) { BuildReadyGameScene(w, *kit); }});
    world.scenes.Register({"Victory", -1, [kit](World& w) { BuildVictoryScene(w, *kit); }});
}

std::vector<Ref<GameObject>> AddCharacterModels(World& world, const FrontSceneKit& kit, DisplaySide side,
                                                const std::string& prefix, Vector3 position, float yawDegrees) {
    std::vector<Ref<GameObject>> models;
    for (const CharacterDef& c : kit.content->characters) {
        GameObject& m = BuildDisplayModel(world, *kit.content, c.index, side, prefix + std::to_string(c.index),
                                          kit.options, *kit.meshes);
        m.transform().localPosition = position;
        m.transform().SetLocalEulerAngles({0, yawDegrees, 0});
        // All models stand on the same spot, so they start hidden and the screen shows the one it
        // wants.
        m.SetActive(false);
        models.emplace_back(&m);
    }
    return models;
}

std::vector<Ref<GameObject>> AddStageBackdrops(World& world, const FrontSceneKit& kit) {
    std::vector<Ref<GameObject>> stages;
    for (const StageDef& s : kit.content->stages) {
        GameObject* stage = world.Instantiate(StageTemplateName(s.index));
        if (stage) stage->SetActive(false);
        // A stage that could not be made still adds an empty entry, so positions keep matching the
        // content's stages.
        stages.emplace_back(stage);
    }
    return stages;
}

std::vector<std::string> CharacterNames(const Content& content) {
    std::vector<std::string> names;
    for (const CharacterDef& c : content.characters) {
        std::string upper = c.name;
        // The cast matters: toupper is undefined for negative values, which a plain char above 127
        // can be.
        for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        names.push_back(upper);
    }
    return names;
}

std::vector<std::string> StageNames(const Content& content) {
    std::vector<std::string> names;
    for (const StageDef& s : content.stages) {
        std::string upper = s.name;
        for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        names.push_back(upper);
    }
    return names;
}

Text& Localized(Text& label, TextId id) {
    // In the chosen language already, so a label that first shows later never flashes English.
    label.text = InterfaceText(label.world(), id);
    // Overrides the style the label was built with: the exit panel's title is made bold and ends
    // up normal here.
    label.fontStyle = FontStyle::Normal;
    Localize(label, int(id));
    return label;
}

Button& Localized(Button& button, TextId id) {
    // Only the first child is tried; a button without a text there is returned unchanged.
    if (button.gameObject().childCount() > 0)
        if (Text* label = button.gameObject().GetChild(0)->GetComponent<Text>()) Localized(*label, id);
    return button;
}

std::string InterfaceText(const World& world, TextId id) {
    // The id is used as an index, so both tables must keep the order of TextId. Any language but
    // China gets English.
    return (ChosenLanguage(world) == Language::China ? ChineseTexts() : EnglishTexts())[size_t(id)];
}

Button* FindButton(GameObject& root, const std::string& name) {
    // Depth first, the root included. An object with the right name but no Button does not end the
    // search.
    if (root.name == name)
        if (Button* b = root.GetComponent<Button>()) return b;
    for (size_t i = 0; i < root.childCount(); ++i)
        if (Button* b = FindButton(*root.GetChild(i), name)) return b;
    return nullptr;
}

void AddExitPanelNavigation(UINavigation& navigation, GameObject& exitPanel) {
    Button* menu = FindButton(exitPanel, "ButtonMainMenu");
    Button* stay = FindButton(exitPanel, "ButtonClose");
    // Both or nothing: if either button is missing, no panel is added.
    if (!menu || !stay) return;
    navigation.AddRow(navigation.AddPanel(&exitPanel, stay), {menu, stay});
}

PicturePtr MakeFramePicture(const std::string& name, int size, Color fill, Color border) {
    std::vector<uint8_t> px = Blank(size, size);
    // At size 100 the corner radius is 14 and the rim 6; at size 20 the rim would be 1.2 and is
    // raised to 2.
    const float radius = float(size) * 0.14f, rim = std::max(2.0f, float(size) * 0.06f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance inside the rounded square's edge.
            const float cx = std::clamp(float(x) + 0.5f, radius, float(size) - radius);
            // Clamping gives the nearest point of the inner square. At size 100, the middle of the
            // left edge has x 0.5 and cx 14, so `inside` is 0.5.
            const float cy = std::clamp(float(y) + 0.5f, radius, float(size) - radius);
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float inside = radius - std::sqrt(dx * dx + dy * dy);
            if (inside <= 0) continue;
            const float shade = 1.0f - 0.35f * float(y) / float(size);  // lighter at the top
            Color f{fill.r * shade, fill.g * shade, fill.b * shade, fill.a};
            // The outermost pixel gets its distance as coverage, half alpha in that example, which
            // smooths the edge.
            Put(px, size, x, y, inside < rim ? border : f, std::min(1.0f, inside));
        }
    std::string error;
    return MakePicture(name, size, size, std::move(px), error);
}

PicturePtr MakeStarPicture(const std::string& name, int size, Color color) {
    std::vector<uint8_t> px = Blank(size, size);
    constexpr int kSamples = 4;  // per axis, for smooth edges
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float u = (float(x) + (float(sx) + 0.5f) / kSamples) / float(size) * 2 - 1;
                    const float v = 1 - (float(y) + (float(sy) + 0.5f) / kSamples) / float(size) * 2;
                    // The scale leaves a margin, and the shift moves the star down to balance it:
                    // the tip lands at v 0.90, the lower points at about -0.82.
                    hits += InStar(u * 1.05f, v * 1.05f + 0.05f) ? 1 : 0;
                }
            // Alpha is the share of the 16 samples that hit: 8 hits give half.
            if (hits) Put(px, size, x, y, color, float(hits) / float(kSamples * kSamples));
        }
    std::string error;
    return MakePicture(name, size, size, std::move(px), error);
}

}  // namespace kestrune
