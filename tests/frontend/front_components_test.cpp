// The small front-end components and the rules under the settings: stage cycling, closing a panel
// over a pause, labels from the text lists, the frame-rate readout, the render scale steps, the
// preset classification, the test entry's numbers, key rebinding and which URLs are handed over.
#include <gtest/gtest.h>

#include <string>

#include "frontend/chang_stage.h"
#include "frontend/desktop_settings.h"
#include "frontend/dynamic_resolution.h"
#include "frontend/interface_texts.h"
#include "frontend/key_bindings.h"
#include "frontend/localize_text.h"
#include "frontend/ready_for_gameplay.h"
#include "frontend/setting_quality.h"
#include "frontend/setup_localize.h"
#include "frontend/show_fps.h"
#include "frontend/text_field.h"
#include "frontend/ui_panel.h"
#include "platform/game_object.h"
#include "platform/graphics.h"
#include "platform/open_url.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scenes/front_services.h"
#include "scenes/game_types.h"
#include "state/settings_keys.h"
#include "support/fight_world.h"

namespace kestrune::test {
namespace {

// Adds the game's type registration to a bare fight world. It runs in the constructor, so it is
// done before a test creates its first component.
struct FrontWorld : FightWorld {
    FrontWorld() : FightWorld(FightKind::Bare) { RegisterGameTypes(*world); }
};

// Starting at stage 0, four presses show 1, 2, 0, 1. Every active stage is appended to the string,
// so a press that left the previous stage on would add an extra digit.
TEST(ChangStage, EachPressShowsTheNextStageAndWraps) {
    FrontWorld f;
    auto& cycle = f.world->CreateObject("Changer").AddComponent<ChangStage>();
    for (int i = 0; i < 3; ++i) cycle.stages.emplace_back(&f.world->CreateObject("Stage" + std::to_string(i)));
    std::string shown;
    for (int press = 0; press < 4; ++press) {
        cycle.ChangStageGameplay();
        for (int i = 0; i < 3; ++i)
            if (cycle.stages[size_t(i)]->activeSelf()) shown += std::to_string(i);
    }
    EXPECT_EQ(shown, "1201");
}

TEST(UIPanel, ClosingRestoresTheTimeScaleUnlessThePanelSaysOtherwise) {
    for (bool normal : {true, false}) {
        FrontWorld f;
        GameObject& panel = f.world->CreateObject("Panel");
        panel.AddComponent<UIPanel>().isNormalTimeScale = normal;
        f.Frames(1);
        // Paused only after the panel has had its first frame, so the time scale read at the end
        // is the result of closing it.
        f.world->time.timeScale = 0;
        panel.GetComponent<UIPanel>()->ClosePanel();
        EXPECT_FALSE(panel.activeSelf());
        // Frames are run even while paused, to show that with the flag off nothing later brings
        // the time scale back from 0.
        f.Frames(2);
        EXPECT_EQ(f.world->time.timeScale, normal ? 1.0f : 0.0f) << "isNormalTimeScale " << normal;
    }
}

TEST(SetupLocalize, LabelsTakeTheChosenLanguageAndUnactiveOnesKeepTheirText) {
    FrontWorld f;
    auto& texts = f.world->CreateObject("Texts").AddComponent<LocalizeText>();
    texts.englishText = EnglishTexts();
    texts.chinaText = ChineseTexts();
    // Builds a label with text and a bold style that localizing should replace. The component's
    // fields are filled in before the first frame, when it applies them.
    auto label = [&](const std::string& name, TextId id, bool unactive) -> Text& {
        GameObject& o = f.world->CreateObject(name);
        Text& t = o.AddComponent<Text>();
        t.text = "scene text";
        t.fontStyle = FontStyle::Bold;
        auto& s = o.AddComponent<SetupLocalize>();
        s.idLocalize = int(id);
        s.isUnactive = unactive;
        s.language = Language::China;  // whatever it said before it started
        return t;
    };
    Text& arcade = label("Arcade", TextId::Arcade, false);
    Text& kept = label("Kept", TextId::Arcade, true);
    f.Frames(1);
    EXPECT_EQ(arcade.text, "ARCADE");
    // The localized label also loses its bold style, so the scene's own font style does not
    // survive.
    EXPECT_EQ(arcade.fontStyle, FontStyle::Normal);
    EXPECT_EQ(kept.text, "scene text");
    // Chinese chosen in the settings: labels are written again in it.
    f.world->prefs.SetInt(pref::kLanguage, 1);
    // Rewrites the labels at once: the new text is checked with no frame in between. The label
    // marked unactive is skipped here as well.
    RefreshLocalizedLabels(*f.world);
    EXPECT_EQ(arcade.text, ChineseTexts()[size_t(TextId::Arcade)]);
    EXPECT_EQ(kept.text, "scene text");
    // A second copy of the texts leaves the first alone and goes.
    f.world->CreateObject("Texts2").AddComponent<LocalizeText>();
    // The duplicate gets one frame to notice that an instance already exists and remove its whole
    // object.
    f.Frames(1);
    EXPECT_EQ(LocalizeText::Instance(), &texts);
    EXPECT_EQ(f.world->Find("Texts2"), nullptr);
    // Every text has both languages.
    for (size_t i = 0; i < size_t(TextId::Count); ++i) {
        // Texts are looked up by TextId, so an empty entry would appear in the game as a blank
        // label.
        EXPECT_FALSE(EnglishTexts()[i].empty()) << i;
        EXPECT_FALSE(ChineseTexts()[i].empty()) << i;
    }
}

// The readout smooths the frame time, moving a tenth of the way to the new value each frame from a
// start of 0. A first frame of 1/30 s therefore gives 1/300 s, which reads as 300.
TEST(ShowFPS, TheFirstFrameReadsTenTimesTheRateThenItSettles) {
    FrontWorld f;
    GameObject& o = f.world->CreateObject("FPS");
    Text& label = o.AddComponent<Text>();
    o.AddComponent<ShowFPS>().fpsText = &label;
    f.world->Step(1.0f / 30);
    EXPECT_EQ(label.text, "FPS: 300");
    // After 200 frames the remaining error is 0.9 to the power 200, far too small to change the
    // rounded number.
    for (int i = 0; i < 200; ++i) f.world->Step(1.0f / 30);
    EXPECT_EQ(label.text, "FPS: 30");
    f.world->Step(1.0f / 3);  // one slow frame moves it a tenth of the way
    EXPECT_NEAR(o.GetComponent<ShowFPS>()->deltaTime, 1.0f / 30 + (1.0f / 3 - 1.0f / 30) * 0.1f, 1e-5f);
}

TEST(DynamicResolution, FivePressesReachTheBoundsExactlyAndASixthResizesNothing) {
    FrontWorld f;
    GameObject& o = f.world->CreateObject("Readout");
    Text& label = o.AddComponent<Text>();
    auto& dyn = o.AddComponent<DynamicResolution>();
    dyn.screenText = &label;
    f.Frames(1);
    EXPECT_NE(label.text.find("GPU: 0.000 CPU: 0.000"), std::string::npos);
    // A full press and release with a frame for each. Without the release, the next call would
    // find the key still held and not count as a new press.
    auto press = [&](KeyCode key) {
        f.world->input.QueueKey(key, true);
        f.Frames(1);
        f.world->input.QueueKey(key, false);
        f.Frames(1);
    };
    for (int i = 0; i < 5; ++i) press(KeyCode::F7);  // "Fire1"
    // Compared exactly on purpose: five steps of 0.1 in single precision may drift, so the scale
    // has to be clamped to the bound itself.
    EXPECT_EQ(dyn.m_widthScale, 0.5f);
    EXPECT_EQ(dyn.m_heightScale, 0.5f);
    EXPECT_EQ(dyn.resizeCount, 5);
    press(KeyCode::F7);
    // At the bound the scale does not change, so no resize is counted.
    EXPECT_EQ(dyn.resizeCount, 5);
    // The headless screen is 1920 x 1080.
    EXPECT_NE(label.text.find("Resolution: 960x540"), std::string::npos) << label.text;
    // On the way up the single-precision sum lands a hair above 0.6: still 0.6 of the screen.
    press(KeyCode::F8);
    // 0.6 of 1920 by 1080 is 1152 by 648. Simply rounding up a scale slightly over 0.6 would give
    // 1153.
    EXPECT_NE(label.text.find("Resolution: 1152x648"), std::string::npos) << label.text;
    EXPECT_EQ(Graphics::ScaledSize(f.world->graphics().widthScaleFactor(), 1920), 1152);
    // One F8 was already pressed above, so four more complete the five steps back to 1.0 and bring
    // the count from 5 to 10.
    for (int i = 0; i < 4; ++i) press(KeyCode::F8);  // "Fire2"
    EXPECT_EQ(dyn.m_widthScale, 1.0f);
    EXPECT_EQ(dyn.resizeCount, 10);
    press(KeyCode::F8);
    EXPECT_EQ(dyn.resizeCount, 10);
    EXPECT_EQ(ResolutionStartText(1, 1, 1920, 1080), "Scale: 1.000x1.000\nResolution: 1920x1080\n");
}

TEST(DynamicResolution, TheReadoutStepsFromTheRenderScaleTheSettingsPutInForce) {
    FrontWorld f;
    World& w = *f.world;
    // The order matters: the scale is stored, then put in force by the settings, and only then is
    // the readout created, so that it starts from 0.7.
    w.prefs.SetFloat(pref::kRenderScale, 0.7f);
    ApplyDesktopSettings(w);  // as every scene starts
    AddFrontServices(w);
    f.Frames(1);
    auto* dyn = w.Find("ResolutionReadout")->GetComponent<DynamicResolution>();
    EXPECT_NE(dyn->screenText->text.find("Scale: 0.700x0.700"), std::string::npos) << dyn->screenText->text;
    w.input.QueueKey(KeyCode::F7, true);  // "Fire1": one step down from 0.7, not from 1.0
    f.Frames(1);
    // One step of 0.1 from 0.7 gives 0.6; a readout that had started from 1.0 would have set 0.9.
    // A tolerance is used because this value is not a clamped bound.
    EXPECT_NEAR(w.graphics().widthScaleFactor(), 0.6f, 1e-6f);
    EXPECT_NEAR(w.graphics().heightScaleFactor(), 0.6f, 1e-6f);
}

TEST(DynamicResolution, TheSettingsRenderScaleButtonMovesTheReadoutsScaleWithIt) {
    FrontWorld f;
    World& w = *f.world;
    AddFrontServices(w);
    f.Frames(1);
    auto* dyn = w.Find("ResolutionReadout")->GetComponent<DynamicResolution>();
    // RENDER SCALE from 100 % gives 90 %; the next F7 then steps on to 0.8 instead of doing nothing.
    w.CreateObject("Settings").AddComponent<DesktopSettings>().NextRenderScale();
    f.Frames(1);
    // The readout picks up a scale that was changed elsewhere within one frame, without a key
    // press of its own.
    EXPECT_NE(dyn->screenText->text.find("Scale: 0.900x0.900"), std::string::npos) << dyn->screenText->text;
    w.input.QueueKey(KeyCode::F7, true);
    f.Frames(1);
    EXPECT_NEAR(w.graphics().widthScaleFactor(), 0.8f, 1e-6f);
}

TEST(SettingQuality, StoredValuesClassifyIntoPresetsInOrder) {
    struct Case {
        QualityRow row;
        TypeQuality expected;
    };
    // A row must match a preset in all six values. The High row with its second value raised from
    // 1 to 2 is Custom, and so is the Ultra row with 3 there, even though it is above the preset.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, TypeQuality::Low},    {{0, 0, 0, 0, 1, 0}, TypeQuality::Medium},
        {{0, 1, 0, 0, 1, 1}, TypeQuality::High},   {{1, 1, 1, 1, 1, 1}, TypeQuality::Ultra},
        {{0, 2, 0, 0, 1, 1}, TypeQuality::Custom}, {{1, 3, 1, 1, 1, 1}, TypeQuality::Custom},
        {{0, 0, 1, 0, 1, 0}, TypeQuality::Custom},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyRow(c.row), c.expected);
    EXPECT_EQ(PresetRow(TypeQuality::Ultra).antiAliasing, 1);
    // The stored anti-aliasing number is an index, not a sample count: 1 stands for 2 samples and
    // 3 is labelled 8X.
    EXPECT_EQ(AntiAliasingSamples(1), 2);
    EXPECT_STREQ(AntiAliasingLabel(3), "8X MULTI SAMPLING");
}

TEST(SettingQuality, AnUnknownStoredPresetFallsBackToTheControllersOwn) {
    FrontWorld f;
    f.world->prefs.SetString("FirstQualityGraphic", "OK");
    // Neither 9 nor the 7 below is a usable setting. Both are stored before the component exists,
    // so its first frame has to deal with them.
    f.world->prefs.SetInt("TypeQuality", 9);
    f.world->prefs.SetInt("AntiAliasing", 7);
    auto profile = f.world->graphics().CreateProfile("Look");
    auto& q = f.world->CreateObject("Settings").AddComponent<SettingQuality>();
    q.postProcessVolumes.push_back(profile);
    f.Frames(1);
    // The test never sets this field, so High is the component's own default.
    EXPECT_EQ(q.typeQuality, TypeQuality::High);
    EXPECT_EQ(f.world->prefs.GetInt("TypeQuality"), 9) << "not rewritten";
    // The preset's separate settings are still stored and applied to the profile, although the
    // unknown preset number itself is left as it was.
    EXPECT_EQ(f.world->prefs.GetInt("DepthOfField"), 1);
    EXPECT_TRUE(profile->depthOfField.active);
    EXPECT_EQ(f.world->graphics().quality.antiAliasing, 2);
}

TEST(ReadyForGameplay, FieldsHoldWholeNumbersOnly) {
    struct Case {
        const char* text;
        int value;
        bool ok;
    };
    // Surrounding spaces and a minus sign are accepted. Trailing letters fail the whole field, so
    // 4x gives 0 and not 4, and the last number is too large for a 32-bit int.
    for (const Case& c : {Case{"12", 12, true}, Case{" 3 ", 3, true}, Case{"-1", -1, true}, Case{"", 0, false},
                          Case{"4x", 0, false}, Case{"99999999999", 0, false}}) {
        // Starts as true, so a failed parse must clear it. The returned 0 alone cannot tell a
        // failure from a typed zero.
        bool ok = true;
        EXPECT_EQ(ParseFieldInt(c.text, ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(KeyBindings, ARebindMovesTheKeyRefusesClashesAndReservedKeysAndMapsDevices) {
    FrontWorld f;
    World& w = *f.world;
    const int run = FindAction("RunRight"), evade = FindAction("Evade"), combo1 = FindAction("Combo1");
    ASSERT_GE(run, 0);
    // E belongs to Evade; Escape and the arrows are the game's; a pad button is no key.
    RebindResult clash = Rebind(w, run, KeyCode::E, false);
    // A refused rebind names the action that already holds the key, so the caller can say what it
    // clashes with.
    EXPECT_FALSE(clash.ok);
    EXPECT_EQ(clash.clashWith, evade);
    EXPECT_FALSE(Rebind(w, run, KeyCode::Escape, false).ok);
    EXPECT_FALSE(Rebind(w, run, KeyCode::LeftArrow, false).ok);
    EXPECT_FALSE(Rebind(w, run, KeyCode::PadA, false).ok);
    EXPECT_FALSE(Rebind(w, run, KeyCode::PadA, true).ok) << "running has no pad button of its own";
    // Asserted, because everything below depends on this binding being in place.
    ASSERT_TRUE(Rebind(w, run, KeyCode::W, false).ok);
    EXPECT_EQ(BoundKey(w, run), KeyCode::W);
    EXPECT_EQ(w.prefs.GetString(pref::KeyBindingKey("RunRight")), "W");
    EXPECT_FALSE(Rebind(w, combo1, KeyCode::PadY, true).ok) << "Y is the skill button's";
    // In a fight W reads as D and D as nothing; elsewhere keys are themselves.
    ApplyKeyBindings(w, true);
    // Both keys go down in the same frame. D then reads as held only because W stands in for it,
    // since the physical D no longer maps to anything.
    w.input.QueueKey(KeyCode::W, true);
    w.input.QueueKey(KeyCode::D, true);
    f.Frames(1);
    EXPECT_TRUE(w.input.GetKey(KeyCode::D));
    EXPECT_FALSE(w.input.GetKey(KeyCode::W));
    // Only W is released. The physical D is still down, which is what makes the next check
    // meaningful.
    w.input.QueueKey(KeyCode::W, false);
    f.Frames(1);
    EXPECT_FALSE(w.input.GetKey(KeyCode::D)) << "the old D press read as nothing";
    ApplyKeyBindings(w, false);
    EXPECT_EQ(w.input.Translate(KeyCode::W), KeyCode::W);
    // A stored value that is no usable key falls back to the default.
    w.prefs.SetString(pref::KeyBindingKey("Evade"), "Escape");
    // Escape is reserved, so the stored name is ignored when read and Evade is back on E, just as
    // a rebind to Escape is refused.
    EXPECT_EQ(BoundKey(w, evade), KeyCode::E);
    // The skill key and the right shoulder are bound apart: moving one leaves the other in place.
    const int skillAny = FindAction("SkillAnyChain");
    ASSERT_TRUE(Rebind(w, skillAny, KeyCode::N, false).ok);
    ApplyKeyBindings(w, true);
    // Bindings translate towards the default key: the game keeps reading M for this action, and N
    // is turned into M before it gets there.
    EXPECT_EQ(w.input.Translate(KeyCode::N), KeyCode::M);
    EXPECT_EQ(w.input.Translate(KeyCode::PadRightShoulder), KeyCode::PadRightShoulder);
    EXPECT_FALSE(Rebind(w, skillAny, KeyCode::PadLeftShoulder, true).ok) << "the left shoulder is DEFENSE's";
    ApplyKeyBindings(w, false);
    ResetBindings(w);
    EXPECT_EQ(BoundKey(w, run), KeyCode::D);
    // The map holds only differences from the defaults, so after a reset it has no entries.
    EXPECT_TRUE(BindingKeyMap(w).empty());
}

TEST(DesktopSettings, FullscreenFromTheWindowHoldsAcrossScenesAndTheLabelFollowsIt) {
    FrontWorld f;
    World& w = *f.world;
    GameObject& o = w.CreateObject("Settings");
    Text& label = w.CreateObject("FullscreenLabel").AddComponent<Text>();
    o.AddComponent<DesktopSettings>().fullscreenText = &label;
    f.Frames(1);
    EXPECT_EQ(label.text, "OFF");
    // F11 (or --fullscreen) switches the window itself and writes back what it did.
    w.graphics().display.fullscreen = true;
    f.Frames(1);
    EXPECT_EQ(label.text, "ON");
    // The next scene's start puts the stored settings in force without undoing it.
    ApplyDesktopSettings(w);
    EXPECT_TRUE(w.graphics().display.fullscreen);
    EXPECT_FALSE(StoredFullscreen(w));
    // The toggle flips what the window is doing, not what is stored. The stored value is still
    // false here, so flipping that would have kept fullscreen on.
    o.GetComponent<DesktopSettings>()->ToggleFullscreen();
    // The label is updated by the toggle itself, with no frame in between.
    EXPECT_EQ(label.text, "OFF");
    EXPECT_FALSE(w.graphics().display.fullscreen);
}

TEST(TextField, AFieldWithAKeyStartsFromTheStoredTextAndKeepsEachChange) {
    FrontWorld f;
    World& w = *f.world;
    w.prefs.SetString(pref::kPlayerName, "Ann");
    GameObject& o = w.CreateObject("NameField");
    Text& label = w.CreateObject("NameText").AddComponent<Text>();
    auto& field = o.AddComponent<TextField>();
    field.textComponent = &label;
    // The key is set before the first frame, when the field loads its stored text into the label.
    field.prefKey = pref::kPlayerName;
    f.Frames(1);
    EXPECT_EQ(label.text, "Ann");
    // Typing has to be started before text is queued. The new letter is then added after the
    // stored text, turning Ann into Anne.
    field.BeginTyping();
    f.Frames(1);
    w.input.QueueText("e");
    f.Frames(1);
    EXPECT_EQ(w.prefs.GetString(pref::kPlayerName), "Anne") << "kept while typing, whatever closes the panel";
    w.input.QueueKey(KeyCode::Backspace, true);
    f.Frames(1);
    // Deleting is stored straight away too, just like typing.
    EXPECT_EQ(w.prefs.GetString(pref::kPlayerName), "Ann");
}

TEST(OpenUrl, OnlyPlainWebAndFileUrlsAreHandedOver) {
    // Plain http and https are accepted, including an address with a port, and so are file URLs.
    for (const char* ok : {"https://kestrune.example/game", "http://127.0.0.1:8000/", "file:///usr/share/doc/x.md"})
        EXPECT_TRUE(IsOpenableUrl(ok)) << ok;
    // Rejected: an empty string, a scheme with nothing after it, other schemes, text that looks
    // like a command-line option, and URLs containing spaces, line breaks or quotes.
    for (const char* bad : {"", "https://", "javascript:alert(1)", "--help", "https://a b", "https://x/$(rm -rf)'",
                            "file:///a\nb", "ftp://host/file", "https://x/\"y\""})
        EXPECT_FALSE(IsOpenableUrl(bad)) << bad;
}

}  // namespace
}  // namespace kestrune::test
