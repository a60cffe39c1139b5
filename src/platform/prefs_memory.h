// One preference value, and the in-memory store: the whole store for tests, and the file store's
// holding place for values whose save failed. Depends on the standard library only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace kestrune {

// The variant index is the kind number kept in the file: 0 int, 1 float, 2 string.
using PrefValue = std::variant<int, float, std::string>;

class MemoryStore {
public:
    std::optional<PrefValue> Find(const std::string& key) const;
    void Set(const std::string& key, PrefValue value);
    void Clear();
    bool Empty() const;
    const std::map<std::string, PrefValue>& Entries() const;  // in key order

private:
    std::map<std::string, PrefValue> values_;
};

}  // namespace kestrune
