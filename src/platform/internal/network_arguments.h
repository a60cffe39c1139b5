// Checks on the argument list of a remote call: whether it has exactly the expected kinds (a
// receiver declared with the whole list checks this before indexing it), and its kinds as text for
// log lines. Depends on value.h.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/value.h"

namespace kestrune {

// True when `args` holds exactly one value per entry of `kinds`, each of that kind (an int is
// accepted where a float is expected).
bool ArgumentsMatch(const std::vector<Value>& args, std::initializer_list<Value::Kind> kinds);

// "(int, float, bool)".
std::string ArgumentKindsText(const std::vector<Value>& args);

}  // namespace kestrune
