// Typing into a field.
#include "frontend/text_field.h"

#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrune {

// Collects typed characters into a string, mirrors it in a label and optionally keeps it in the
// preferences. BeginTyping opens the field, Update edits the text each frame until a key or
// pointer event ends it, and Show redraws the label. Two frame stamps mark the edges of typing, so
// that the press that starts or ends it is not acted on twice.
const TypeInfo& TextField::StaticType() {
    static const TypeInfo t =
        DefineType<TextField, Behaviour>("TextField",
                                         {KESTRUNE_FIELD(TextField, text), KESTRUNE_FIELD(TextField, textComponent),
                                          KESTRUNE_FIELD(TextField, typing), KESTRUNE_FIELD(TextField, prefKey)},
                                         {Operation("BeginTyping", &TextField::BeginTyping)});
    return t;
}

void TextField::BeginTyping() {
    typing = true;
    beganFrame_ = world().time.frameCount;
    Show();
}

// The second test covers the frame in which Update has already cleared `typing`: UINavigation asks
// this before it acts on Return, and gets the same answer whether it runs before or after Update.
bool TextField::TakesKeys() const { return typing || endedFrame_ == world().time.frameCount; }

void TextField::Start() {
    if (!prefKey.empty()) text = world().prefs.GetString(prefKey);
    Show();
}

void TextField::Show() {
    if (textComponent) textComponent->text = typing ? text + "_" : text;
}

void TextField::Update() {
    if (!typing) {
        // Repeated while idle too, so a `text` set from outside reaches the label.
        Show();
        return;
    }
    const Input& in = world().input;
    // Compared after the edits, so a frame that leaves the text as it was writes no preference.
    const std::string before = text;
    // Printable ASCII only: the fields hold numbers and short words.
    for (char c : in.textThisFrame())
        if (c >= 0x20 && c < 0x7f && text.size() < kMaxLength) text.push_back(c);
    // Runs after the typed characters, so a Backspace in the same frame removes the newest of
    // them.
    if (in.GetKeyDown(KeyCode::Backspace) && !text.empty()) text.pop_back();
    if (!prefKey.empty() && text != before) world().prefs.SetString(prefKey, text);
    // The frame that began typing saw the press that began it.
    bool ended = beganFrame_ != world().time.frameCount &&
                 (in.GetKeyDown(KeyCode::Return) || in.GetKeyDown(KeyCode::Escape) || !in.pointerEvents().empty());
    if (ended) {
        // Escape ends typing just as Return does: the edits stay, nothing is rolled back.
        typing = false;
        endedFrame_ = world().time.frameCount;
    }
    Show();
}

}  // namespace kestrune
