// JSON <-> reflected values, and setting a component's fields from a JSON object by name (how
// templates and content files configure components). Errors name the file, the template and the key.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/value.h"

namespace kestrune {

class Component;
class World;

Value ValueFromJson(const nlohmann::json& j);
nlohmann::json ValueToJson(const Value& v);

// Sets every key of `fields` on `component` through its reflection table. `where` says where the
// JSON came from ("data/characters.json, template Player3") for the error message. Stops at the
// first fault: an unknown field, a wrong type, a bad enumeration name.
bool ApplyFields(Component& component, const nlohmann::json& fields, World& world, const std::string& where,
                 std::string& error);

}  // namespace kestrune
