// Composed keys of the desktop settings.
#include "state/settings_keys.h"

namespace kestrune::pref {

std::string KeyBindingKey(const std::string& action) { return "KestruneKey" + action; }
std::string PadBindingKey(const std::string& action) { return "KestrunePad" + action; }

}  // namespace kestrune::pref
