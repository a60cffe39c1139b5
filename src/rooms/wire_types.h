// Value types that travel inside messages: remote-call arguments, room properties, and the
// position / rotation of a network object. Shared by the protocol, the room core and the client.
// Depends on the standard library only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace kestrune::rooms {

// A remote-call argument: int is signed 32-bit, float 32-bit, string a bounded text.
using Value = std::variant<std::int32_t, float, bool, std::string>;

// Custom room properties. A map so that the wire order (sorted by key) is the same everywhere.
using Properties = std::map<std::string, std::string>;

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    friend bool operator==(const Quat&, const Quat&) = default;
};

}  // namespace kestrune::rooms
