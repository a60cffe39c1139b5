// Reflection: each component class declares its public fields (name -> member) and its named
// operations (animation events, remote-call receivers) once. Templates, the scenario runner and
// the debug inspector all read and write components through these tables.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/value.h"

namespace kestrune {

class Component;
class World;

// Names of an enumeration's values, index = number.
struct EnumInfo {
    std::string name;
    std::vector<std::string> values;
    // -1 when the name is not one of the values.
    int Find(std::string_view value) const;
    std::string NameOf(int value) const;  // the number itself when out of range
};

struct FieldInfo {
    std::string name;
    std::string typeName;  // "int", "float", "LevelAI", "list<int>", "Ref<Player>" ...
    const EnumInfo* enumInfo = nullptr;
    std::function<Value(const Component&)> get;
    // Converts and stores the value; on failure returns false with a reason in `error`
    // (the value is left unchanged).
    std::function<bool(Component&, const Value&, World&, std::string& error)> set;
};

struct OperationInfo {
    enum class Arg { None, Int, Float, String, Bool, List };
    std::string name;
    Arg arg = Arg::None;
    std::function<void(Component&, const Value&)> call;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes

    // Searches this class, then its bases.
    const FieldInfo* FindField(std::string_view field) const;
    const OperationInfo* FindOperation(std::string_view operation) const;
    bool IsA(const TypeInfo& other) const;
};

}  // namespace kestrune
