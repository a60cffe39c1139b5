// Showing and hiding the on-screen controls.
#include "frontend/touch_controls.h"

#include "frontend/desktop_settings.h"
#include "frontend/key_bindings.h"
#include "platform/game_object.h"
#include "platform/image.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrune {

// Decides every frame whether the on-screen controls are visible, from the stored mode and the
// kind of input used last. Update tracks that input, calls Draw only when the answer changes, then
// sets the key hints, which have to come after Draw because Draw switches on each label under a
// control.
const TypeInfo& TouchControls::StaticType() {
    static const TypeInfo t = DefineType<TouchControls, Behaviour>(
        "TouchControls",
        {KESTRUNE_FIELD(TouchControls, controls), KESTRUNE_FIELD(TouchControls, keyHints),
         KESTRUNE_FIELD(TouchControls, pointerUsedLast), KESTRUNE_FIELD(TouchControls, drawn)},
        {});
    return t;
}

// Walks each control's whole subtree with an explicit stack and switches only the Image and Text
// components. The objects stay active, so the controls go on working while unseen.
void TouchControls::Draw(bool on) {
    drawn = on;
    for (const Ref<GameObject>& root : controls) {
        if (!root) continue;
        std::vector<GameObject*> todo{root.Get()};
        while (!todo.empty()) {
            GameObject* o = todo.back();
            todo.pop_back();
            for (Image* image : o->GetComponents<Image>()) image->SetEnabled(on);
            for (Text* text : o->GetComponents<Text>()) text->SetEnabled(on);
            for (GameObject* c : o->children()) todo.push_back(c);
        }
    }
}

void TouchControls::Update() {
    const Input& in = world().input;
    if (!in.pointerEvents().empty()) pointerUsedLast = true;
    // Checked after the pointer, so a key pressed in the same frame as a touch wins. The loop
    // stops short of Mouse0, so a mouse button does not count as a key.
    for (int k = 0; k < int(KeyCode::Mouse0); ++k)
        if (in.GetKeyDown(KeyCode(k))) pointerUsedLast = false;
    const TouchControlsMode mode = StoredTouchControls(world());
    const bool on = mode == TouchControlsMode::Always || (mode == TouchControlsMode::Auto && pointerUsedLast);
    if (on != drawn) Draw(on);
    // Key hints: on a drawn control, while the keyboard was used last.
    for (size_t i = 0; i < keyHints.size(); ++i) {
        Text* hint = keyHints[i].Get();
        if (!hint) continue;
        // In Auto mode `on` requires the pointer to be the last thing used, so hints can appear
        // only in Always mode.
        const bool show = on && !pointerUsedLast;
        hint->SetEnabled(show);
        // Hints and actions pair up by index; a hint without an action keeps its own text. The
        // binding is read again each frame, so a changed key shows at once.
        if (show && i < hintActions.size()) {
            hint->text = KeyCapName(BoundKey(world(), hintActions[i]));
            hint->fontSize = KeyCapFontSize(hint->text, kHintFontSize);
        }
    }
}

}  // namespace kestrune
