// The in-memory preference map.
#include "platform/prefs_memory.h"

#include <utility>

namespace kestrune {

// Looks up a value in the ordered map and returns a copy, which the caller may move from; an
// absent key gives nullopt.
std::optional<PrefValue> MemoryStore::Find(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemoryStore::Set(const std::string& key, PrefValue value) { values_[key] = std::move(value); }

void MemoryStore::Clear() { values_.clear(); }

bool MemoryStore::Empty() const { return values_.empty(); }

// Refers to the live map, so copy what you need before Clear.
const std::map<std::string, PrefValue>& MemoryStore::Entries() const { return values_; }

}  // namespace kestrune
