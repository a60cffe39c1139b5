// The fight's rebindable actions and their keys and pad buttons. Every action has a default key
// (the fight reads the default keys); a binding stored in the preferences makes another key read as
// the default one while a fight runs, through the input's key map. Two actions never share a key,
// and keys the game keeps for itself (arrows, Escape, Return, the function keys) are not offered.
// Depends on input.h, prefs and the settings' preference keys.
#pragma once

#include <string>
#include <vector>

#include "frontend/interface_texts.h"
#include "platform/input.h"

namespace kestrune {

class World;

struct BindableAction {
    const char* name;   // the preference suffix: "KestruneKey" + name
    TextId label;       // as the controls page shows it
    KeyCode defaultKey;
    KeyCode defaultPad;  // KeyCode::None: no pad button of its own
};

// Every action of the fight's controls table that has a key or a pad button of its own.
const std::vector<BindableAction>& BindableActions();
int FindAction(const std::string& name);  // -1 when there is none

// The key or pad button an action is bound to now (its default when nothing valid is stored).
KeyCode BoundKey(const World& world, int action);
KeyCode BoundPad(const World& world, int action);

// The name a key cap shows: short enough for the controls page's key buttons and the fight
// buttons' corner caps ("LSHIFT", "RCTRL", "SPACE"; a pad button without its "Pad"). The store
// keeps KeyName.
std::string KeyCapName(KeyCode key);
// The cap's font size: `large` for one or two characters, smaller for a longer name.
int KeyCapFontSize(const std::string& cap, int large);

// A key the game keeps for itself: never bound to an action.
bool IsReservedKey(KeyCode key);
bool IsPadButton(KeyCode key);

struct RebindResult {
    bool ok = false;
    int clashWith = -1;  // the action that holds the key already
    std::string reason;  // why it was refused, in English (the log's)
    // The same reason in the lists' words: `subject` (a key's name, or empty for the action's
    // label) followed by text `why`; TextId::Count when the refusal has none.
    std::string subject;
    TextId why = TextId::Count;
};
// Binds the action's key (`pad` false) or pad button to `key` and stores it; refuses a reserved
// key, a pad button for a key (or the other way round) and a key another action holds.
RebindResult Rebind(World& world, int action, KeyCode key, bool pad);
// Every action back to its defaults.
void ResetBindings(World& world);

// The input's key map for the stored bindings (empty when every action has its default).
std::vector<std::pair<KeyCode, KeyCode>> BindingKeyMap(const World& world);
// In a fight the bindings apply; elsewhere keys read as themselves (menus, typing, rebinding).
void ApplyKeyBindings(World& world, bool inFight);

}  // namespace kestrune
