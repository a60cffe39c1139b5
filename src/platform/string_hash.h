// StringToHash: the fixed 32-bit id of an animation parameter or state name (FNV-1a over the
// name's bytes), the same on every machine and build, so both phones of an online match agree on
// the ids they send. Header-only, no dependencies.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestrune {

constexpr uint32_t StringToHash(std::string_view name) {
    uint32_t hash = 2166136261u;  // FNV-1a 32-bit offset basis
    for (char c : name) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;  // FNV-1a 32-bit prime
    }
    return hash;
}

}  // namespace kestrune
