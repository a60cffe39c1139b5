// Reading a stored index safely: the game only writes values in range, but a store changed outside
// the game must never make it index outside a list. Such a value reads as 0 and leaves one log
// line naming the key and the value.
#pragma once

#include <string>

namespace kestrune {

class Prefs;
class Log;

// The int under `key` when it lies in [0, count); else 0 (logged).
int ReadIndex(const Prefs& prefs, Log& log, const std::string& key, int count);

}  // namespace kestrune
