// Range-checked index reads from the preference store.
#include "state/pref_index.h"

#include "platform/log.h"
#include "platform/prefs.h"

namespace kestrune {

int ReadIndex(const Prefs& prefs, Log& log, const std::string& key, int count) {
    int v = prefs.GetInt(key);
    if (v >= 0 && v < count) return v;
    log.Warning("Preference \"" + key + "\" holds " + std::to_string(v) + ", outside 0.." + std::to_string(count - 1) +
                "; using 0");
    return 0;
}

}  // namespace kestrune
