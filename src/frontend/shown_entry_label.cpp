// The label naming the shown entry.
#include "frontend/shown_entry_label.h"

#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/text.h"

namespace kestrune {

// Each LateUpdate finds the first active object in `entries` and writes the name at the same index
// into the label.
const TypeInfo& ShownEntryLabel::StaticType() {
    static const TypeInfo t = DefineType<ShownEntryLabel, Behaviour>(
        "ShownEntryLabel", {KESTRUNE_FIELD(ShownEntryLabel, entries), KESTRUNE_FIELD(ShownEntryLabel, noneText),
                            KESTRUNE_FIELD(ShownEntryLabel, label)});
    return t;
}

void ShownEntryLabel::Awake() {
    if (!label) label = gameObject().GetComponent<Text>();
}

// The first match wins if several entries are active. Only indices present in both lists are
// checked, so with three entries and two names the third is ignored and `noneText` may stay.
void ShownEntryLabel::LateUpdate() {
    Text* text = label.Get();
    if (!text) return;
    std::string shown = noneText;
    for (size_t i = 0; i < entries.size() && i < names.size(); ++i)
        if (entries[i] && entries[i]->activeSelf()) {
            shown = names[i];
            break;
        }
    text->text = shown;
}

}  // namespace kestrune
