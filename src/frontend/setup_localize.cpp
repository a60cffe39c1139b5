// Filling a label from the text lists.
#include "frontend/setup_localize.h"

#include "frontend/bilingual_text.h"
#include "frontend/localize_text.h"
#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/world.h"
#include "state/settings_keys.h"

namespace kestrune {

// Label text is looked up by index in the list for the chosen language. The language is read from
// the preferences at each Refresh, so a language switch must store its choice before calling
// RefreshLocalizedLabels. That function walks the object trees and has each enabled label refill
// itself.
const EnumInfo& ReflectEnum(Language) {
    static const EnumInfo e{"Language", {"English", "China"}};
    return e;
}

// Only the stored value 1 selects Chinese; any other number gives English.
Language ChosenLanguage(const World& world) {
    return world.prefs.GetInt(pref::kLanguage) == 1 ? Language::China : Language::English;
}

const TypeInfo& SetupLocalize::StaticType() {
    static const TypeInfo t = DefineType<SetupLocalize, Behaviour>(
        "SetupLocalize",
        {KESTRUNE_FIELD(SetupLocalize, language), KESTRUNE_FIELD(SetupLocalize, idLocalize),
         KESTRUNE_FIELD(SetupLocalize, isUnactive), KESTRUNE_FIELD(SetupLocalize, isSetSizeFont),
         KESTRUNE_FIELD(SetupLocalize, sizeFont)},
        {});
    return t;
}

void SetupLocalize::Start() { Refresh(); }

void SetupLocalize::Refresh() {
    Text* label = GetComponent<Text>();
    language = ChosenLanguage(world());
    // Comes after `language` is updated, so even a label that keeps its scene text records the
    // current choice.
    if (isUnactive || !label) return;
    LocalizeText* texts = world().GetInstance<LocalizeText>();
    if (!texts) {
        world().log.Warning("SetupLocalize on \"" + gameObject().name + "\": no LocalizeText in this run");
        return;
    }
    const std::vector<std::string>& list = language == Language::China ? texts->chinaText : texts->englishText;
    // A list of 10 texts accepts 0..9. Any other index is logged and the label keeps its text.
    if (idLocalize < 0 || idLocalize >= int(list.size())) {
        world().log.Warning("SetupLocalize on \"" + gameObject().name + "\": no text " + std::to_string(idLocalize));
        return;
    }
    label->text = list[size_t(idLocalize)];
    label->fontStyle = FontStyle::Normal;
}

// Walks each tree with an explicit stack instead of recursion. A disabled label is not refreshed,
// but its children are still visited.
void RefreshLocalizedLabels(World& world) {
    for (GameObject* root : world.RootObjects()) {
        std::vector<GameObject*> todo{root};
        while (!todo.empty()) {
            GameObject* o = todo.back();
            todo.pop_back();
            if (SetupLocalize* s = o->GetComponent<SetupLocalize>(); s && s->enabled()) s->Refresh();
            if (BilingualText* b = o->GetComponent<BilingualText>(); b && b->enabled()) b->Refresh();
            for (GameObject* c : o->children()) todo.push_back(c);
        }
    }
}

}  // namespace kestrune
