// Component classes by name, so templates and scenario files can name them.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/type_info.h"

namespace kestrune {

class TypeRegistry {
public:
    void Register(const TypeInfo& type) { types_[type.name] = &type; }
    const TypeInfo* Find(std::string_view name) const {
        auto it = types_.find(std::string(name));
        return it == types_.end() ? nullptr : it->second;
    }

private:
    std::map<std::string, const TypeInfo*> types_;
};

}  // namespace kestrune
