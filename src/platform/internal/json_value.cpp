// JSON conversions for reflected values.
#include "platform/internal/json_value.h"

#include <nlohmann/json.hpp>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/reflect.h"
#include "platform/type_info.h"

namespace kestrune {

// Converts between JSON and Value, recursing into arrays, and fills a component's fields from a
// JSON object. ApplyFields looks up each key in the component's type, turns the JSON into a Value
// and passes it to the field's own setter, which may refuse it with a reason. The round trip does
// not keep kinds: colours and objects are written as strings and vectors as arrays, which read
// back as String and List.
Value ValueFromJson(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::boolean: return Value::Bool(j.get<bool>());
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: {
            long long n = j.get<long long>();
            // An integer outside the int range becomes a float instead of being cut down to int:
            // 2147483648 is one past INT32_MAX, so it returns as Float.
            if (n < INT32_MIN || n > INT32_MAX) return Value::Float(float(n));
            return Value::Int(int(n));
        }
        case nlohmann::json::value_t::number_float: return Value::Float(j.get<float>());
        case nlohmann::json::value_t::string: return Value::String(j.get<std::string>());
        case nlohmann::json::value_t::array: {
            std::vector<Value> items;
            for (const auto& e : j) items.push_back(ValueFromJson(e));
            return Value::List(std::move(items));
        }
        default: return Value{};
    }
}

nlohmann::json ValueToJson(const Value& v) {
    switch (v.kind) {
        case Value::Kind::Null: return nullptr;
        case Value::Kind::Bool: return v.b;
        // An Int that carries text in s is written as that text, not as its number.
        case Value::Kind::Int: return v.s.empty() ? nlohmann::json(v.i) : nlohmann::json(v.s);
        case Value::Kind::Float: return v.f;
        case Value::Kind::String: return v.s;
        case Value::Kind::Vector3: return nlohmann::json::array({v.v.x, v.v.y, v.v.z});
        case Value::Kind::Color: return v.c.ToHex();
        case Value::Kind::Object: return v.object ? nlohmann::json(ObjectName(v.object)) : nlohmann::json(nullptr);
        case Value::Kind::List: {
            nlohmann::json a = nlohmann::json::array();
            for (const Value& e : v.list) a.push_back(ValueToJson(e));
            return a;
        }
    }
    return nullptr;
}

bool ApplyFields(Component& component, const nlohmann::json& fields, World& world, const std::string& where,
                 std::string& error) {
    const TypeInfo& type = component.Type();
    if (!fields.is_object()) {
        error = where + ": the fields of " + type.name + " must be a JSON object";
        return false;
    }
    // Keys are applied one at a time with no rollback, so those set before a failing key keep
    // their new values. An empty object sets nothing and succeeds.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldInfo* f = type.FindField(it.key());
        if (!f) {
            error = where + ": " + type.name + " has no field \"" + it.key() + "\"";
            return false;
        }
        std::string why;
        if (!f->set(component, ValueFromJson(it.value()), world, why)) {
            error = where + ": " + type.name + "." + it.key() + " (" + f->typeName + "): " + why;
            return false;
        }
    }
    return true;
}

}  // namespace kestrune
