// Rebinding the fight's keys.
#include "frontend/key_bindings.h"

#include "platform/world.h"
#include "state/settings_keys.h"

namespace kestrune {

// Holds the fight's actions with their default keys, reads and stores the player's bindings in the
// preferences, and turns the differences from the defaults into a key map for the input. An action
// is known by its index in the table, while its name forms the preference key. BoundKey and
// BoundPad read through Stored; Rebind compares a new key with what they return before it writes.
// A change in the preferences reaches the input only when ApplyKeyBindings builds the map again,
// so it must be called after Rebind or ResetBindings.
const std::vector<BindableAction>& BindableActions() {
    // The row order is the action index that the panel's label lists share, so a row put in the
    // middle shifts the labels after it. Stored bindings go by name instead: they survive a new
    // order but not a renamed action. Default keys must differ from each other, as must the pad
    // buttons.
    static const std::vector<BindableAction> actions = {
        {"RunRight", TextId::ActionRunRight, KeyCode::D, KeyCode::None},
        {"RunLeft", TextId::ActionRunLeft, KeyCode::A, KeyCode::None},
        {"Evade", TextId::ActionEvade, KeyCode::E, KeyCode::None},
        {"StepBack", TextId::ActionStepBack, KeyCode::Q, KeyCode::None},
        {"Guard", TextId::ActionGuard, KeyCode::Z, KeyCode::None},
        {"Combo1", TextId::Combo1, KeyCode::Alpha1, KeyCode::PadA},
        {"Combo2", TextId::Combo2, KeyCode::Alpha2, KeyCode::PadB},
        {"Heavy", TextId::Heavy, KeyCode::Alpha3, KeyCode::PadX},
        {"SkillButton", TextId::Skill, KeyCode::Alpha4, KeyCode::PadY},
        {"DefenseButton", TextId::DefenseSkill, KeyCode::Alpha5, KeyCode::PadLeftShoulder},
        {"SkillAnyChain", TextId::ActionSkillAnyChain, KeyCode::M, KeyCode::PadRightShoulder},
        {"DefenseHold", TextId::ActionDefenseHold, KeyCode::R, KeyCode::None},
        {"Attack1", TextId::ActionAttack1, KeyCode::H, KeyCode::None},
        {"Attack2", TextId::ActionAttack2, KeyCode::J, KeyCode::None},
        {"Attack3", TextId::ActionAttack3, KeyCode::K, KeyCode::None},
        {"Attack4", TextId::ActionAttack4, KeyCode::L, KeyCode::None},
        {"Attack5", TextId::ActionAttack5, KeyCode::U, KeyCode::None},
        {"Attack6", TextId::ActionAttack6, KeyCode::I, KeyCode::None},
        {"Attack7", TextId::ActionAttack7, KeyCode::O, KeyCode::None},
        {"Attack8", TextId::ActionAttack8, KeyCode::P, KeyCode::None},
        {"Attack9", TextId::ActionAttack9, KeyCode::F, KeyCode::None},
    };
    return actions;
}

// Test the result for -1 before passing it on: BoundKey and BoundPad use the index without a range
// check.
int FindAction(const std::string& name) {
    const auto& actions = BindableActions();
    for (size_t i = 0; i < actions.size(); ++i)
        if (name == actions[i].name) return int(i);
    return -1;
}

std::string KeyCapName(KeyCode key) {
    switch (key) {
        case KeyCode::Space: return "SPACE";
        case KeyCode::LeftShift: return "LSHIFT";
        case KeyCode::RightShift: return "RSHIFT";
        case KeyCode::LeftControl: return "LCTRL";
        case KeyCode::RightControl: return "RCTRL";
        case KeyCode::LeftAlt: return "LALT";
        case KeyCode::RightAlt: return "RALT";
        default: break;
    }
    std::string name = KeyName(key);
    // Searching backwards from position 0 can match only at the start, so a "Pad" further inside a
    // name is kept.
    return name.rfind("Pad", 0) == 0 ? name.substr(3) : name;  // "PadA" shows as "A"
}

// Multiplies before dividing, to keep the integer result: with large at 30, "A" gets 30 and
// "SPACE" gets 30 * 2 / 3 = 20.
int KeyCapFontSize(const std::string& cap, int large) {
    // Two thirds of the size hold six capitals where one or two of the full size fit.
    return cap.size() <= 2 ? large : large * 2 / 3;
}

// A pad button used as a default in the table must be listed here too, or Rebind would refuse it
// as not being one.
bool IsPadButton(KeyCode key) {
    return key == KeyCode::PadA || key == KeyCode::PadB || key == KeyCode::PadX || key == KeyCode::PadY ||
           key == KeyCode::PadLeftShoulder || key == KeyCode::PadRightShoulder;
}

bool IsReservedKey(KeyCode key) {
    switch (key) {
        // None and Count are no real keys; refusing them here keeps Rebind from storing either.
        case KeyCode::None:
        case KeyCode::Count:
        case KeyCode::Escape:
        case KeyCode::Return:
        case KeyCode::Backspace:
        case KeyCode::Tab:
        case KeyCode::LeftArrow:
        case KeyCode::RightArrow:
        case KeyCode::UpArrow:
        case KeyCode::DownArrow:
        case KeyCode::Mouse0:
        case KeyCode::Mouse1:
        // The opponent fighter's own keys.
        case KeyCode::B:
        case KeyCode::V:
        case KeyCode::C:
        case KeyCode::X: return true;
        // Relies on F1 to F12 standing together and in order in KeyCode.
        default: return key >= KeyCode::F1 && key <= KeyCode::F12;
    }
}

namespace {

// The stored binding when it is a key of the right kind, else the default.
KeyCode Stored(const World& world, int action, bool pad) {
    const BindableAction& a = BindableActions()[size_t(action)];
    const KeyCode fallback = pad ? a.defaultPad : a.defaultKey;
    // Comes before the store is read, so an action without a pad button stays without one whatever
    // is stored.
    if (pad && a.defaultPad == KeyCode::None) return KeyCode::None;
    const std::string name = world.prefs.GetString(pad ? pref::PadBindingKey(a.name) : pref::KeyBindingKey(a.name));
    // An empty name stands for the default; ResetBindings writes one for this reason.
    if (name.empty()) return fallback;
    KeyCode key = KeyFromName(name);
    // The rules of Rebind are applied again to the stored name, as the preferences may hold
    // something it would not accept now. With pad false, a stored pad button gives true != false,
    // and the default is returned.
    if (key == KeyCode::None || IsReservedKey(key) || IsPadButton(key) != pad) return fallback;
    return key;
}

}  // namespace

KeyCode BoundKey(const World& world, int action) { return Stored(world, action, false); }
KeyCode BoundPad(const World& world, int action) { return Stored(world, action, true); }

// The preferences are written only after every test has passed, so a refusal leaves the old
// binding in place.
RebindResult Rebind(World& world, int action, KeyCode key, bool pad) {
    RebindResult r;
    const auto& actions = BindableActions();
    if (action < 0 || action >= int(actions.size())) {
        // Leaves `why` at Count and clashWith at -1, so the panel shows this reason as it is.
        r.reason = "no such action";
        return r;
    }
    const BindableAction& a = actions[size_t(action)];
    auto refuse = [&r](std::string subject, TextId why) {
        // Built before the next line moves the subject away.
        r.reason = subject + " " + EnglishTexts()[size_t(why)];
        r.subject = std::move(subject);
        r.why = why;
        return r;
    };
    if (pad && a.defaultPad == KeyCode::None) {
        // The returned copy can be dropped, since the lambda has filled r itself through its
        // reference.
        refuse(EnglishTexts()[size_t(a.label)], TextId::NoPadButton);
        r.subject.clear();  // the action itself, named in the reader's language
        return r;
    }
    if (IsReservedKey(key)) return refuse(KeyName(key), TextId::KeyKeptForGame);
    if (IsPadButton(key) != pad) return refuse(KeyName(key), pad ? TextId::KeyIsNoPadButton : TextId::KeyIsPadButton);
    for (size_t i = 0; i < actions.size(); ++i) {
        // The action's own key is no clash, so binding it to the key it already has succeeds.
        if (int(i) == action) continue;
        // Compares with the present bindings, defaults included. Moving Evade to D fails with
        // clashWith 0 while RunRight is on D; once RunRight has moved, D is free.
        if ((pad ? BoundPad(world, int(i)) : BoundKey(world, int(i))) == key) {
            r.clashWith = int(i);
            r.reason = KeyName(key) + " is taken by " + EnglishTexts()[size_t(actions[i].label)];
            return r;
        }
    }
    // Stored reads this back with KeyFromName, so the name must be the one KeyName gives, not the
    // shortened cap name.
    world.prefs.SetString(pad ? pref::PadBindingKey(a.name) : pref::KeyBindingKey(a.name), KeyName(key));
    r.ok = true;
    return r;
}

void ResetBindings(World& world) {
    for (const BindableAction& a : BindableActions()) {
        world.prefs.SetString(pref::KeyBindingKey(a.name), "");
        if (a.defaultPad != KeyCode::None) world.prefs.SetString(pref::PadBindingKey(a.name), "");
    }
}

// Each pair is the key pressed and the key the fight then reads. With Evade moved from E to T, the
// map holds (T, E) and (E, None).
std::vector<std::pair<KeyCode, KeyCode>> BindingKeyMap(const World& world) {
    std::vector<std::pair<KeyCode, KeyCode>> map;
    const auto& actions = BindableActions();
    for (bool pad : {false, true}) {
        // Collected in full first, because the test for a taken default has to look at the
        // bindings of later actions too.
        std::vector<KeyCode> bound;
        for (size_t i = 0; i < actions.size(); ++i)
            bound.push_back(pad ? BoundPad(world, int(i)) : BoundKey(world, int(i)));
        for (size_t i = 0; i < actions.size(); ++i) {
            const KeyCode logical = pad ? actions[i].defaultPad : actions[i].defaultKey;
            if (logical == KeyCode::None || bound[i] == logical) continue;
            map.emplace_back(bound[i], logical);
            // The default key of a moved action means nothing now, unless another action took it.
            bool takenByAnother = false;
            for (size_t j = 0; j < actions.size(); ++j) takenByAnother = takenByAnother || bound[j] == logical;
            // When Evade sits on Q and StepBack on E, the map is (Q, E) and (E, Q). A None pair
            // for either key would contradict the other action's pair.
            if (!takenByAnother) map.emplace_back(logical, KeyCode::None);
        }
    }
    return map;
}

void ApplyKeyBindings(World& world, bool inFight) {
    world.input.SetKeyMap(inFight ? BindingKeyMap(world) : std::vector<std::pair<KeyCode, KeyCode>>{});
}

}  // namespace kestrune
