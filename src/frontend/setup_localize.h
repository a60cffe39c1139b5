// SetupLocalize: fills the text label on its object from LocalizeText by index, once, when the
// label starts, in the normal style. Labels show English unless the player chose Chinese in the
// settings; a label marked `isUnactive` keeps the text its scene gave it. Depends on behaviour.h,
// text.h and localize_text.h.
#pragma once

#include "platform/behaviour.h"
#include "platform/type_info.h"

namespace kestrune {

class World;

enum class Language { English, China };
const EnumInfo& ReflectEnum(Language);

// The language the player chose ("KestruneLanguage"); English unless Chinese was chosen.
Language ChosenLanguage(const World& world);

class SetupLocalize : public Behaviour {
    KESTRUNE_COMPONENT(SetupLocalize)
public:
    Language language = Language::English;
    int idLocalize = 0;
    bool isUnactive = false;
    bool isSetSizeFont = false;  // kept for scenes; not applied
    int sizeFont = 0;

    void Start() override;
    // Writes the label again in the chosen language (the settings' language switch).
    void Refresh();
};

// Every started label of the World (BilingualText ones too) shows the chosen language again.
void RefreshLocalizedLabels(World& world);

}  // namespace kestrune
