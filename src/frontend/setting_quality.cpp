// Presets, single effects, anti-aliasing and the volume sliders.
#include "frontend/setting_quality.h"

#include "frontend/sound_manager.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/graphics.h"
#include "platform/reflect.h"
#include "platform/slider.h"
#include "platform/text.h"
#include "platform/world.h"
#include "state/pref_keys.h"

namespace kestrune {

namespace {

// Keeps three things in step: the stored preferences, the live graphics state and the panel's
// labels and marks. Start turns the stored preset into six values and pushes them out to the
// profiles and graphics settings. Choosing a preset overwrites all six, while a single toggle
// changes one and then derives the preset again from the stored row. The Effects() table ties each
// on/off effect to its key, profile flag and label, so the loops and toggles share one path;
// anti-aliasing has four levels and is handled beside it.
const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

}  // namespace

namespace {

// These accessors return references so that the Effects() table can hold them as plain function
// pointers and ApplyEffect can assign through them.
bool& AmbientFlag(PostProcessProfile& p) { return p.ambientOcclusion.active; }
bool& BloomFlag(PostProcessProfile& p) { return p.bloom.active; }
bool& VignetteFlag(PostProcessProfile& p) { return p.vignette.active; }
bool& ColorGradingFlag(PostProcessProfile& p) { return p.colorGrading.active; }
bool& DepthOfFieldFlag(PostProcessProfile& p) { return p.depthOfField.active; }

}  // namespace

// The names follow the enumerator order, Low = 0 to Custom = 4. The same numbers are stored as the
// preset preference and index `listButon`, so reordering them changes the meaning of saved
// settings.
const EnumInfo& ReflectEnum(TypeQuality) {
    static const EnumInfo e{"TypeQuality", {"Low", "Medium", "High", "Ultra", "Custom"}};
    return e;
}

// Values follow QualityRow's field order, with anti-aliasing second as a level, not a sample
// count. High, {0, 1, 0, 0, 1, 1}, therefore means 2x multisampling, colour grading and depth of
// field. Custom has no row of its own and falls through to the same zeros as Low, so callers rule
// it out before writing the result.
QualityRow PresetRow(TypeQuality preset) {
    switch (preset) {
        case TypeQuality::Low: return {0, 0, 0, 0, 0, 0};
        case TypeQuality::Medium: return {0, 0, 0, 0, 1, 0};
        case TypeQuality::High: return {0, 1, 0, 0, 1, 1};
        case TypeQuality::Ultra: return {1, 1, 1, 1, 1, 1};  // two samples, as High
        case TypeQuality::Custom: break;
    }
    return {0, 0, 0, 0, 0, 0};
}

// All six values must match exactly. The four rows differ from one another, so the search order
// does not affect the result. High with bloom added, {0, 1, 1, 0, 1, 1}, matches none and gives
// Custom, as does any anti-aliasing level above 1.
TypeQuality ClassifyRow(const QualityRow& r) {
    auto same = [&r](const QualityRow& p) {
        return r.ambient == p.ambient && r.antiAliasing == p.antiAliasing && r.bloom == p.bloom &&
               r.vignette == p.vignette && r.colorGrading == p.colorGrading && r.depthOfField == p.depthOfField;
    };
    for (TypeQuality t : {TypeQuality::Low, TypeQuality::Medium, TypeQuality::High, TypeQuality::Ultra})
        if (same(PresetRow(t))) return t;
    return TypeQuality::Custom;
}

// The level is a table index: level 2 gives 4 samples. A level outside 0..3 gives 0, the same as
// disabled.
int AntiAliasingSamples(int level) {
    static const int kSamples[4] = {0, 2, 4, 8};
    return level >= 0 && level <= 3 ? kSamples[level] : 0;
}

// An out-of-range level gives an empty string; both callers check the range first, so the label
// then keeps its old text.
const char* AntiAliasingLabel(int level) {
    static const char* const kLabels[4] = {"DISABLE", "2X MULTI SAMPLING", "4X MULTI SAMPLING", "8X MULTI SAMPLING"};
    return level >= 0 && level <= 3 ? kLabels[level] : "";
}

const TypeInfo& SettingQuality::StaticType() {
    static const TypeInfo t = DefineType<SettingQuality, Behaviour>(
        "SettingQuality",
        {KESTRUNE_FIELD(SettingQuality, listButon), KESTRUNE_FIELD(SettingQuality, postProcessVolumes),
         KESTRUNE_FIELD(SettingQuality, AmbientText), KESTRUNE_FIELD(SettingQuality, antiAliasingText),
         KESTRUNE_FIELD(SettingQuality, bloomText), KESTRUNE_FIELD(SettingQuality, vignetteText),
         KESTRUNE_FIELD(SettingQuality, colorGradingText), KESTRUNE_FIELD(SettingQuality, depthOfFieldText),
         KESTRUNE_FIELD(SettingQuality, bgmSlider), KESTRUNE_FIELD(SettingQuality, sfxSlider),
         KESTRUNE_FIELD(SettingQuality, typeQuality)},
        {Operation("SetQualityGraphic", &SettingQuality::SetQualityGraphic),
         Operation("SetAmbientEffect", &SettingQuality::SetAmbientEffect),
         Operation("SetBloomEffect", &SettingQuality::SetBloomEffect),
         Operation("SetVignetteEffect", &SettingQuality::SetVignetteEffect),
         Operation("SetColorGradingEffect", &SettingQuality::SetColorGradingEffect),
         Operation("SetDepthOfFieldEffect", &SettingQuality::SetDepthOfFieldEffect),
         Operation("SetAntiAliasingEffect", &SettingQuality::SetAntiAliasingEffect),
         Operation("OnValueChangeBGM", &SettingQuality::OnValueChangeBGM),
         Operation("OnValueChangeSFX", &SettingQuality::OnValueChangeSFX)});
    return t;
}

namespace {

// Declared ahead because the methods below use the table, which is defined at the end of the file.
const SettingQuality::Effect* Effects();

}  // namespace

// The initialisers are positional and must stay in QualityRow's field order; two swapped keys
// would still compile but make ClassifyRow compare the wrong effects.
QualityRow SettingQuality::StoredRow() const {
    const Prefs& p = world().prefs;
    return {p.GetInt(pref::kAmbient),  p.GetInt(pref::kAntiAliasing), p.GetInt(pref::kBloom),
            p.GetInt(pref::kVignette), p.GetInt(pref::kColorGrading), p.GetInt(pref::kDepthOfField)};
}

// Changes the preferences only. Callers must also apply the values to the profiles and the
// graphics settings for the change to be seen.
void SettingQuality::WriteRow(const QualityRow& r) {
    Prefs& p = world().prefs;
    p.SetInt(pref::kAmbient, r.ambient);
    p.SetInt(pref::kAntiAliasing, r.antiAliasing);
    p.SetInt(pref::kBloom, r.bloom);
    p.SetInt(pref::kVignette, r.vignette);
    p.SetInt(pref::kColorGrading, r.colorGrading);
    p.SetInt(pref::kDepthOfField, r.depthOfField);
}

// Sets the flag in every listed profile and skips empty slots; the preference is left to the
// caller.
void SettingQuality::ApplyEffect(const Effect& effect, bool on) {
    for (const PostProcessProfilePtr& profile : postProcessVolumes)
        if (profile) effect.flag(*profile) = on;
}

// Shows the mark whose list index equals `typeQuality` and hides the others. Slots with no button
// or no first child are skipped.
void SettingQuality::MarkButton() {
    for (size_t i = 0; i < listButon.size(); ++i) {
        Button* b = listButon[i].Get();
        GameObject* mark = b ? b->gameObject().GetChild(0) : nullptr;
        if (mark) mark->SetActive(int(i) == int(typeQuality));
    }
}

// Reads the row back from the preferences, so a changed value must be stored before this call. The
// result can be another preset: Medium with colour grading switched off is all zeros, so Low is
// stored and marked.
void SettingQuality::Classify() {
    typeQuality = ClassifyRow(StoredRow());
    world().prefs.SetInt(pref::kTypeQuality, int(typeQuality));
    MarkButton();
}

// Labels are filled from the preferences, so those must be up to date first. `skipMissing`
// silences only the warnings for the five on/off labels; a missing anti-aliasing label is passed
// over quietly either way.
void SettingQuality::RefreshLabels(bool skipMissing) {
    const Prefs& p = world().prefs;
    for (const Effect* e = Effects(); e->key; ++e) {
        Text* label = (this->*(e->label)).Get();
        if (label) label->text = OnOff(p.GetInt(e->key) != 0);
        else if (!skipMissing) world().log.Warning(std::string("Settings: no label for ") + e->key);
    }
    const int level = p.GetInt(pref::kAntiAliasing);
    if (antiAliasingText && level >= 0 && level <= 3) antiAliasingText->text = AntiAliasingLabel(level);
}

void SettingQuality::PlayClick() {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayClickRight();
}

void SettingQuality::Start() {
    World& w = world();
    w.graphics().quality.targetFrameRate = int(kTargetFrameRate);
    // Must come before the preset is read below, so that the first run expands Medium. The marker
    // stored here keeps later starts from replacing the player's choice.
    if (w.prefs.GetString(pref::kFirstQualityGraphic).empty()) {
        typeQuality = TypeQuality::Medium;
        w.prefs.SetInt(pref::kTypeQuality, 1);
        w.prefs.SetString(pref::kFirstQualityGraphic, pref::kOK);
    }
    const int t = w.prefs.GetInt(pref::kTypeQuality);
    // A stored preset of 0..3 rewrites all six values, whereas 4 (Custom) leaves the individually
    // chosen ones alone. Any other number falls back to the preset already held in `typeQuality`,
    // unless that is Custom.
    if (t >= 0 && t <= 3) {
        typeQuality = TypeQuality(t);
        WriteRow(PresetRow(typeQuality));
    } else if (t == 4) {
        typeQuality = TypeQuality::Custom;
    } else if (typeQuality != TypeQuality::Custom) {
        WriteRow(PresetRow(typeQuality));
    }
    // Every scene that carries the panel (the menu's, and the fights' behind the pause panel) shows
    // the stored volumes and the preset in force.
    if (bgmSlider) bgmSlider->SetValueWithoutNotify(w.prefs.GetFloat(pref::kBackgroundSoundVolume));
    // Filling the slider without notification keeps a change handler from running while the panel
    // is only displaying stored values.
    if (sfxSlider) sfxSlider->SetValueWithoutNotify(w.prefs.GetFloat(pref::kEffectSoundVolume));
    MarkButton();
    // The row was settled above, so this brings the shared profiles in line with it; any non-zero
    // value counts as on.
    for (const Effect* e = Effects(); e->key; ++e) ApplyEffect(*e, w.prefs.GetInt(e->key) != 0);
    const int level = w.prefs.GetInt(pref::kAntiAliasing);
    if (level >= 0 && level <= 3) w.graphics().quality.antiAliasing = AntiAliasingSamples(level);
    RefreshLabels(/*skipMissing=*/true);
}

// Applies a preset to the mark, the profiles, the graphics settings and the preferences. Choosing
// Custom (4) moves only the mark and the stored preset number, leaving the six current values as
// they are.
void SettingQuality::SetQualityGraphic(int type) {
    World& w = world();
    w.prefs.SetInt(pref::kTypeQuality, type);
    if (type >= 0 && type <= 4) {
        typeQuality = TypeQuality(type);
        MarkButton();
    }
    if (typeQuality != TypeQuality::Custom) {
        const QualityRow row = PresetRow(typeQuality);
        w.graphics().quality.antiAliasing = AntiAliasingSamples(row.antiAliasing);
        // These must follow the order of the Effects() table, since `i` advances together with
        // `e`. Anti-aliasing is left out because it is not in that table.
        const int values[5] = {row.ambient, row.bloom, row.vignette, row.colorGrading, row.depthOfField};
        int i = 0;
        for (const Effect* e = Effects(); e->key; ++e, ++i) ApplyEffect(*e, values[i] != 0);
        WriteRow(row);
    }
    RefreshLabels(/*skipMissing=*/false);
    PlayClick();
}

// 0 becomes 1, and 1 or more becomes 0. The new value is stored before Classify, which would
// otherwise judge the old row and mark the wrong preset.
void SettingQuality::ToggleEffect(const Effect& effect) {
    Prefs& p = world().prefs;
    const int v = p.GetInt(effect.key);
    const int n = v + 1 >= 2 ? 0 : v + 1;
    ApplyEffect(effect, n != 0);
    if (Text* label = (this->*(effect.label)).Get()) label->text = OnOff(n != 0);
    p.SetInt(effect.key, n);
    Classify();
    PlayClick();
}

// The indices in these five methods are positions in the Effects() table, so reordering the table
// means changing them too.
void SettingQuality::SetAmbientEffect() { ToggleEffect(Effects()[0]); }
void SettingQuality::SetBloomEffect() { ToggleEffect(Effects()[1]); }
void SettingQuality::SetVignetteEffect() { ToggleEffect(Effects()[2]); }
void SettingQuality::SetColorGradingEffect() { ToggleEffect(Effects()[3]); }
void SettingQuality::SetDepthOfFieldEffect() { ToggleEffect(Effects()[4]); }

// Steps the level through 0, 1, 2, 3 and back to 0. From High, level 1 becomes 2: 4 samples are
// set, and Classify then yields Custom because no preset uses that level.
void SettingQuality::SetAntiAliasingEffect() {
    World& w = world();
    const int v = w.prefs.GetInt(pref::kAntiAliasing);
    const int n = v + 1 >= 4 ? 0 : v + 1;
    if (n >= 0 && n <= 3) {
        w.graphics().quality.antiAliasing = AntiAliasingSamples(n);
        if (antiAliasingText) antiAliasingText->text = AntiAliasingLabel(n);
    }
    w.prefs.SetInt(pref::kAntiAliasing, n);
    Classify();
    PlayClick();
}

// Only stores the value; no playing source is touched here. Whoever plays music has to read the
// volume again, as SoundGameplay::Update does each frame.
void SettingQuality::OnValueChangeBGM() {
    if (bgmSlider) world().prefs.SetFloat(pref::kBackgroundSoundVolume, bgmSlider->value());
}

void SettingQuality::OnValueChangeSFX() {
    if (sfxSlider) world().prefs.SetFloat(pref::kEffectSoundVolume, sfxSlider->value());
}

namespace {

// The table's order is relied on by the toggle methods and by SetQualityGraphic. Loops stop at the
// null key, so a new effect has to go before the last entry.
const SettingQuality::Effect* Effects() {
    // The order of the toggles; the last entry ends the list.
    static const SettingQuality::Effect kEffects[] = {
        {pref::kAmbient, &AmbientFlag, &SettingQuality::AmbientText},
        {pref::kBloom, &BloomFlag, &SettingQuality::bloomText},
        {pref::kVignette, &VignetteFlag, &SettingQuality::vignetteText},
        {pref::kColorGrading, &ColorGradingFlag, &SettingQuality::colorGradingText},
        {pref::kDepthOfField, &DepthOfFieldFlag, &SettingQuality::depthOfFieldText},
        {nullptr, nullptr, nullptr},
    };
    return kEffects;
}

}  // namespace

}  // namespace kestrune
