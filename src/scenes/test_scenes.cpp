// The test entry and the test fight.
#include "scenes/test_scenes.h"

#include <algorithm>
#include <cctype>

#include "frontend/ready_for_gameplay.h"
#include "frontend/text_field.h"
#include "frontend/ui_builder.h"
#include "frontend/ui_navigation.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/world.h"
#include "scenes/flow_scenes.h"
#include "state/pref_keys.h"

namespace kestrune {

namespace {

// Sets up a pair of scenes linked through the preference store. The entry scene lays out four text
// fields and a start button and hands them to a ReadyForGameplay component. The fight scene turns
// the test keys into the usual fight keys and then runs the registered "Gameplay" builder on the
// same world, so it needs no fight code of its own. The two counts bound the clamped indices,
// 0..15 and 0..6, and must agree with the ranges shown in the captions.
constexpr int kCharacters = 16, kStages = 7;

// Makes one caption and box pair at height y. Each call adds its own navigation row, so the order
// of the calls is the order of the rows.
TextField& Field(World& w, GameObject& canvas, UINavigation& nav, int panel, const std::string& name,
                 const std::string& caption, float y) {
    MakeText(w, canvas, name + "Caption", {kCenter, {1, 0.5f}, {-40, y}, {600, 90}}, caption,
             TextStyle{40, TextFont::Body, FontStyle::Bold, TextAnchor::MiddleRight, Color::White()});
    Image& box = MakeImage(w, canvas, name, {kCenter, {0, 0.5f}, {0, y}, {420, 90}}, Rgba(12, 14, 26), 14);
    box.raycastTarget = true;
    box.outlineColor = Rgba(255, 255, 255, 0.4f);
    box.outlineWidth = 2;
    Text& text = MakeText(w, box.gameObject(), "Text", {kCenter, kCenter, {}, {400, 86}}, "",
                          TextStyle{44, TextFont::Body, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()});
    auto& field = box.gameObject().AddComponent<TextField>();
    field.textComponent = &text;
    Button& b = box.gameObject().AddComponent<Button>();
    // The listener holds a Ref and tests it, so a click does nothing once the field is gone.
    Ref<TextField> f(&field);
    b.onClick.AddListener([f] {
        if (f) f->BeginTyping();
    });
    nav.AddRow(panel, {&b});
    return field;
}

void BuildTestEntry(World& w) {
    AddRunServices(w);
    AddMainCamera(w, "MainCamera").transform().localPosition = {0, 1, -10};
    GameObject& canvas = MakeCanvas(w, "Canvas", 0);
    MakeImage(w, canvas, "Backdrop", {kCenter, kCenter, {}, {1920, 1080}}, Rgba(20, 24, 38));
    MakeText(w, canvas, "Title", {kTop, {0.5f, 1}, {0, -60}, {1600, 120}}, "TEST ENTRY",
             TextStyle{90, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()});
    auto& nav = w.CreateObject("UINavigation").AddComponent<UINavigation>();
    int panel = nav.AddPanel(nullptr);
    auto& entry = w.CreateObject("ReadyForGameplay").AddComponent<ReadyForGameplay>();
    // The rows step down by 120 (200, 80, -40, -160), which leaves 30 between boxes 90 high.
    entry.idPlayerText = &Field(w, canvas, nav, panel, "IDPlayer", "FIGHTER (0-15)", 200);
    entry.idEnemyText = &Field(w, canvas, nav, panel, "IDEnemy", "OPPONENT (0-15)", 80);
    entry.idStageText = &Field(w, canvas, nav, panel, "IDStage", "STAGE (0-6)", -40);
    entry.deathText = &Field(w, canvas, nav, panel, "Death", "DEATH (1 / 0)", -160);
    Button& start = MakeButton(
        w, canvas, "ButtonEnterGameplay", {kBottom, {0.5f, 0}, {0, 90}, {480, 120}}, Rgba(212, 92, 44), "FIGHT",
        TextStyle{56, TextFont::Display, FontStyle::Bold, TextAnchor::MiddleCenter, Color::White()});
    Ref<ReadyForGameplay> ref(&entry);
    start.onClick.AddListener([ref] {
        if (ref) ref->ButtonEnterGameplay();
    });
    nav.AddRow(panel, {&start});
}

}  // namespace

// Spaces are dropped anywhere in the text before the whole is compared: " Y es" passes, "1 0"
// becomes "10" and fails, and empty text is false.
bool DeathFieldOn(const std::string& text) {
    std::string t;
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char.
    for (char c : text)
        if (c != ' ') t.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    return t == "1" || t == "true" || t == "yes";
}

void RegisterTestScenes(World& world) {
    world.scenes.Register({"TestEntry", -1, BuildTestEntry});
    world.scenes.Register(
        {"GameplayTest", -1, [](World& w) {
             // The fight reads the usual keys: the test writes them from its own.
             Prefs& p = w.prefs;
             // All keys must be written before the build call below. Clamping turns a typed 20
             // into fighter 15 and -3 into 0.
             p.SetInt(pref::kMainIDSkin, std::clamp(p.GetInt(pref::kIDPlayerTest), 0, kCharacters - 1));
             p.SetInt(pref::kEnemy, std::clamp(p.GetInt(pref::kIDEnemyTest), 0, kCharacters - 1));
             p.SetInt(pref::kStage, std::clamp(p.GetInt(pref::kIDStageTest), 0, kStages - 1));
             p.SetString(pref::kModeGame,
                         DeathFieldOn(p.GetString(pref::kIsDeath)) ? pref::kModeVersusComputer : pref::kModeTraining);
             // A level already in 1..5 is kept; anything else becomes 3.
             if (p.GetInt(pref::kLevelAI) < 1 || p.GetInt(pref::kLevelAI) > 5) p.SetInt(pref::kLevelAI, 3);
             // Scores left by an earlier fight would otherwise carry into this one.
             p.SetInt(pref::kScorePlayer, 0);
             p.SetInt(pref::kScoreEnemy, 0);
             // The lookup runs when this scene is built, not at registration.
             if (const SceneDef* fight = w.scenes.Find("Gameplay")) fight->build(w);
             else w.log.Error("GameplayTest: no \"Gameplay\" scene is registered");
         }});
}

}  // namespace kestrune
