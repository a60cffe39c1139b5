// Showing a made-up text in the chosen language.
#include "frontend/bilingual_text.h"

#include "frontend/setup_localize.h"
#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrune {

// Picks one of two ready-made strings and writes it into the Text on the same object. Start and
// later callers share Refresh, which asks for the language anew each time; an object without a
// Text is left alone.
const TypeInfo& BilingualText::StaticType() {
    static const TypeInfo t = DefineType<BilingualText, Behaviour>(
        "BilingualText", {KESTRUNE_FIELD(BilingualText, englishText), KESTRUNE_FIELD(BilingualText, chinaText)}, {});
    return t;
}

void BilingualText::Start() { Refresh(); }

void BilingualText::Refresh() {
    if (Text* label = GetComponent<Text>())
        label->text = ChosenLanguage(world()) == Language::China ? chinaText : englishText;
}

}  // namespace kestrune
