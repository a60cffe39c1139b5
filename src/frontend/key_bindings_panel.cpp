// Waiting for a key and binding it.
#include "frontend/key_bindings_panel.h"

#include "frontend/desktop_settings.h"
#include "frontend/key_bindings.h"
#include "frontend/sound_manager.h"
#include "frontend/ui_navigation.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Runs the controls page's wait for a key: Listen starts it, Update looks for the press and passes
// it to Rebind, and StopListening ends it. Listen clears the input's key map and switches the
// navigation off, and StopListening undoes both, so a wait must end through it, also when the page
// is disabled. listeningAction holds the state: -1 when idle, otherwise the index of the action
// being bound.
bool InFight(const World& w) {
    const std::string& s = w.activeSceneName();
    return s == "Gameplay" || s == "GameplayOnline" || s == "GameplayTest";
}

}  // namespace

const TypeInfo& KeyBindingsPanel::StaticType() {
    static const TypeInfo t = DefineType<KeyBindingsPanel, Behaviour>(
        "KeyBindingsPanel",
        {KESTRUNE_FIELD(KeyBindingsPanel, keyLabels), KESTRUNE_FIELD(KeyBindingsPanel, padLabels),
         KESTRUNE_FIELD(KeyBindingsPanel, statusText), KESTRUNE_FIELD(KeyBindingsPanel, listeningAction),
         KESTRUNE_FIELD(KeyBindingsPanel, listeningPad)},
        {Operation("ResetAll", &KeyBindingsPanel::ResetAll)});
    return t;
}

void KeyBindingsPanel::RefreshLabels() {
    const World& w = world();
    auto show = [](Text& label, const std::string& cap) {
        label.text = cap;
        label.fontSize = KeyCapFontSize(cap, kCapFontSize);
    };
    for (size_t i = 0; i < BindableActions().size(); ++i) {
        // The lists may be shorter than the action table or hold empty refs, so each label is
        // tested before use.
        if (i < keyLabels.size() && keyLabels[i]) show(*keyLabels[i], KeyCapName(BoundKey(w, int(i))));
        if (i < padLabels.size() && padLabels[i]) show(*padLabels[i], KeyCapName(BoundPad(w, int(i))));
    }
}

void KeyBindingsPanel::Listen(int action, bool pad) {
    World& w = world();
    listeningAction = action;
    listeningPad = pad;
    // GetKeyDown can still report the starting press during this frame, so Update skips it.
    listenFrame_ = w.time.frameCount;
    // The keys as the devices give them, not as the fight's bindings read them.
    w.input.ClearKeyMap();
    if (navigation) navigation->SetEnabled(false);
    if (statusText) statusText->text = Localized(w, TextId::PressAKey);
    const std::vector<Ref<Text>>& labels = pad ? padLabels : keyLabels;
    // A negative action turns into a huge size_t and fails the length test. The dots go when
    // StopListening redraws the labels.
    if (size_t(action) < labels.size() && labels[size_t(action)]) labels[size_t(action)]->text = "...";
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayClickRight();
}

void KeyBindingsPanel::StopListening() {
    World& w = world();
    listeningAction = -1;
    if (navigation) navigation->SetEnabled(true);
    // Puts back the map Listen cleared, with a new binding already in it because Rebind has stored
    // it by now.
    ApplyKeyBindings(w, InFight(w));
    RefreshLabels();
}

void KeyBindingsPanel::OnDisable() {
    // Without this, closing the page during a wait would leave the navigation off and the fight's
    // key map empty.
    if (listeningAction >= 0) StopListening();
}

void KeyBindingsPanel::ResetAll() {
    ResetBindings(world());
    ApplyKeyBindings(world(), InFight(world()));
    RefreshLabels();
    if (statusText) statusText->text = "";
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayClickRight();
}

void KeyBindingsPanel::Update() {
    if (listeningAction < 0) return;
    World& w = world();
    if (w.time.frameCount == listenFrame_) return;  // the press that started the wait
    const Input& in = w.input;
    KeyCode pressed = KeyCode::None;
    // When several keys go down in one frame, the lowest code wins. Mouse buttons are passed over,
    // so a click doesn't end the wait.
    for (int k = int(KeyCode::A); k < int(KeyCode::Count) && pressed == KeyCode::None; ++k)
        if (in.GetKeyDown(KeyCode(k)) && KeyCode(k) != KeyCode::Mouse0 && KeyCode(k) != KeyCode::Mouse1)
            pressed = KeyCode(k);
    if (pressed == KeyCode::None) return;
    // Tested ahead of Rebind, which would refuse Escape as a reserved key and show a message.
    if (pressed == KeyCode::Escape) {
        if (statusText) statusText->text = "";
        StopListening();
        return;
    }
    RebindResult r = Rebind(w, listeningAction, pressed, listeningPad);
    if (statusText) {
        if (r.ok) statusText->text = "";
        else if (r.clashWith >= 0)
            statusText->text =
                Localized(w, TextId::KeyTaken) + " " + Localized(w, BindableActions()[size_t(r.clashWith)].label);
        else if (r.why != TextId::Count)
            statusText->text = (r.subject.empty() ? Localized(w, BindableActions()[size_t(listeningAction)].label)
                                                  : r.subject) +
                               " " + Localized(w, r.why);
        else statusText->text = r.reason;
    }
    SoundManager* sound = SoundManager::Instance();
    if (sound) r.ok ? sound->PlayClickRight() : sound->PlayClickWrong();
    // Comes last because the status text above still needs listeningAction, which this sets to -1.
    StopListening();
}

}  // namespace kestrune
