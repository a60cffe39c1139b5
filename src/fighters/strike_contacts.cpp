// Counting the contacts of the strikes touching a fighter.
#include "fighters/strike_contacts.h"

#include <algorithm>

#include "platform/collider.h"

namespace kestrune {

// Keeps a contact count per strike, raised by Enter and lowered by Exit, and drops the entry at
// zero. A strike touching body and guard zone counts 1, then 2; only the first Enter returns true,
// and after two Exits it can count as new again.
bool StrikeContacts::Enter(Collider& strike) {
    std::erase_if(entries_, [](const Entry& e) { return !e.strike; });
    for (Entry& e : entries_) {
        if (e.strike.Get() != &strike) continue;
        e.contacts += 1;
        return false;
    }
    entries_.push_back({Ref<Collider>(&strike), 1});
    return true;
}

void StrikeContacts::Exit(Collider& strike) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].strike.Get() != &strike) continue;
        if (--entries_[i].contacts <= 0) entries_.erase(entries_.begin() + std::ptrdiff_t(i));
        return;
    }
}

}  // namespace kestrune
