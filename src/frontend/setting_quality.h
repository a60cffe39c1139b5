// SettingQuality: the settings controller. It keeps the five screen effects of the shared
// post-processing profiles and the multisample level in line with the preferences, offers four
// presets and a custom state (the preset shown is whatever the six stored values match), lets each
// effect be switched on its own, and carries the music and effects volume sliders; at its start
// the panel shows what is stored, wherever it sits. Depends on behaviour.h, the UI model,
// the post-processing profiles, the quality settings and the sound manager.
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/post_process_profile.h"
#include "platform/type_info.h"

namespace kestrune {

class Button;
class Slider;
class Text;
class World;

enum class TypeQuality { Low, Medium, High, Ultra, Custom };
const EnumInfo& ReflectEnum(TypeQuality);

// The six stored values of a preset row, in the order of the preferences table.
struct QualityRow {
    int ambient, antiAliasing, bloom, vignette, colorGrading, depthOfField;
};
// The row a preset writes (Low .. Ultra).
QualityRow PresetRow(TypeQuality preset);
// The preset the stored values match, Custom when none.
TypeQuality ClassifyRow(const QualityRow& row);
// The engine's multisample count and the label of an anti-aliasing level 0..3.
int AntiAliasingSamples(int level);
const char* AntiAliasingLabel(int level);

class SettingQuality : public Behaviour {
    KESTRUNE_COMPONENT(SettingQuality)
public:
    static constexpr float kTargetFrameRate = 300;

    std::vector<Ref<Button>> listButon;  // index = TypeQuality; child 0 of each is its mark
    std::vector<PostProcessProfilePtr> postProcessVolumes;
    Ref<Text> AmbientText;
    Ref<Text> antiAliasingText;
    Ref<Text> bloomText, vignetteText, colorGradingText, depthOfFieldText;
    Ref<Slider> bgmSlider, sfxSlider;
    TypeQuality typeQuality = TypeQuality::High;

    void SetQualityGraphic(int type);
    void SetAmbientEffect();
    void SetBloomEffect();
    void SetVignetteEffect();
    void SetColorGradingEffect();
    void SetDepthOfFieldEffect();
    void SetAntiAliasingEffect();
    void OnValueChangeBGM();
    void OnValueChangeSFX();

    void Start() override;

    // One of the five effects: its key, its flag in a profile and its label.
    struct Effect {
        const char* key;
        bool& (*flag)(PostProcessProfile&);
        Ref<Text> SettingQuality::*label;
    };

private:
    void ToggleEffect(const Effect& effect);
    void ApplyEffect(const Effect& effect, bool on);
    void Classify();
    void MarkButton();
    void WriteRow(const QualityRow& row);
    void RefreshLabels(bool skipMissing);
    QualityRow StoredRow() const;
    void PlayClick();
};

}  // namespace kestrune
