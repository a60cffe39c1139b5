// The test entry's start button.
#include "frontend/ready_for_gameplay.h"

#include <charconv>

#include "frontend/text_field.h"
#include "platform/reflect.h"
#include "platform/world.h"
#include "state/pref_keys.h"

namespace kestrune {

// Moves typed text into the preferences and then asks the world for the test scene. The numeric
// fields pass through ParseFieldInt, while the death field is stored as plain text. Every
// preference is written before LoadScene is called, so the new scene finds the complete setup.
const TypeInfo& ReadyForGameplay::StaticType() {
    static const TypeInfo t = DefineType<ReadyForGameplay, Behaviour>(
        "ReadyForGameplay",
        {KESTRUNE_FIELD(ReadyForGameplay, idPlayerText), KESTRUNE_FIELD(ReadyForGameplay, idEnemyText),
         KESTRUNE_FIELD(ReadyForGameplay, idStageText), KESTRUNE_FIELD(ReadyForGameplay, deathText)},
        {Operation("ButtonEnterGameplay", &ReadyForGameplay::ButtonEnterGameplay)});
    return t;
}

// Trims spaces only, then requires from_chars to consume all that remains. " 12 " gives 12, while
// "12a", "+5", an empty field or a number too large for int give 0 with `ok` false.
int ParseFieldInt(const std::string& text, bool& ok) {
    size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
    ok = false;
    if (a == std::string::npos) return 0;
    int value = 0;
    const char* first = text.data() + a;
    const char* last = text.data() + b + 1;
    auto [end, ec] = std::from_chars(first, last, value);
    ok = ec == std::errc() && end == last;
    return ok ? value : 0;
}

void ReadyForGameplay::ButtonEnterGameplay() {
    World& w = world();
    // 3 is TypeQuality::Ultra. Only the preset number is stored here; SettingQuality::Start
    // expands it into the six effect values, unless its first-run default replaces it.
    w.prefs.SetInt(pref::kTypeQuality, 3);
    struct FieldKey {
        const Ref<TextField>& field;
        const char* key;
    };
    for (const FieldKey& f : {FieldKey{idPlayerText, pref::kIDPlayerTest}, FieldKey{idEnemyText, pref::kIDEnemyTest},
                              FieldKey{idStageText, pref::kIDStageTest}}) {
        bool ok = false;
        // A missing field leaves `ok` false, so it is logged and stored as 0 just like unreadable
        // text.
        int value = f.field ? ParseFieldInt(f.field->text, ok) : 0;
        if (!ok) w.log.Warning(std::string("Test entry: \"") + f.key + "\" is not a whole number; 0 is used");
        w.prefs.SetInt(f.key, value);
    }
    w.prefs.SetString(pref::kIsDeath, deathText ? deathText->text : std::string());
    w.LoadScene("GameplayTest");  // at the end of this frame: the button is still running
}

}  // namespace kestrune
