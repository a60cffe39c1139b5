// Reflection tables: lookups, value text, and the engine's own component types.
#include "platform/type_info.h"

#include <cstdio>

#include "platform/behaviour.h"
#include "platform/reflect.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

// The match is exact, case included, and the first of two equal names wins.
int EnumInfo::Find(std::string_view value) const {
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == value) return int(i);
    return -1;
}

// With two values, 1 gives the second name and 7 gives "7", so dumps still show a number that has
// no name.
std::string EnumInfo::NameOf(int value) const {
    if (value >= 0 && value < int(values.size())) return values[size_t(value)];
    return std::to_string(value);
}

// The walk starts at the most derived class, so a field declared there hides one of the same name
// in a base. The pointer refers into the type's own table and lives as long as that does.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == field) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operation) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const OperationInfo& o : t->operations)
            if (o.name == operation) return &o;
    return nullptr;
}

// Types are compared by address, not by name, which relies on each class having a single TypeInfo.
// A type counts as being itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

const char* KindName(Value::Kind kind) {
    switch (kind) {
        case Value::Kind::Null: return "null";
        case Value::Kind::Bool: return "bool";
        case Value::Kind::Int: return "int";
        case Value::Kind::Float: return "float";
        case Value::Kind::String: return "string";
        case Value::Kind::Vector3: return "Vector3";
        case Value::Kind::Color: return "Color";
        case Value::Kind::Object: return "object";
        case Value::Kind::List: return "list";
    }
    return "?";
}

// Six significant digits hide float noise: 0.1f prints as 0.1, and 1234567 as 1.23457e+06. The
// longest such text fits well within the buffer.
static std::string FloatText(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", double(f));
    return buf;
}

static std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        // A quote or backslash gets a backslash and is then appended below; a newline is replaced
        // altogether, hence the continue.
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string ObjectName(const Object* o) {
    if (!o) return "null";
    if (auto* g = dynamic_cast<const GameObject*>(o)) return g->name;
    if (auto* c = dynamic_cast<const Component*>(o)) {
        // Attachment is tested before gameObject() is used; a component without an object is named
        // by its type alone.
        if (c->IsAttached()) return c->gameObject().name + "/" + c->Type().name;
        return c->Type().name;
    }
    return "object";
}

std::string ToText(const Value& v) {
    switch (v.kind) {
        case Value::Kind::Null: return "null";
        case Value::Kind::Bool: return v.b ? "true" : "false";
        // A name in s marks an enumeration (see Value::Enum), which prints as that name in quotes;
        // a plain int leaves s empty and prints its digits.
        case Value::Kind::Int: return v.s.empty() ? std::to_string(v.i) : Quoted(v.s);
        case Value::Kind::Float: return FloatText(v.f);
        case Value::Kind::String: return Quoted(v.s);
        case Value::Kind::Vector3:
            return "[" + FloatText(v.v.x) + ", " + FloatText(v.v.y) + ", " + FloatText(v.v.z) + "]";
        case Value::Kind::Color: return Quoted(v.c.ToHex());
        case Value::Kind::Object: return v.object ? Quoted(ObjectName(v.object)) : "null";
        case Value::Kind::List: {
            std::string out = "[";
            // Nested lists recurse, and the separator goes before every element but the first: [1,
            // [2, 3]].
            for (size_t i = 0; i < v.list.size(); ++i) out += (i ? ", " : "") + ToText(v.list[i]);
            return out + "]";
        }
    }
    return "?";
}

bool TemplateExists(World& world, const std::string& name) { return world.templates.Find(name) != nullptr; }

// ---------------------------------------------------------------- engine component types

const TypeInfo& Component::StaticType() {
    static const TypeInfo t = DefineType<Component, void>("Component", {});
    return t;
}

const TypeInfo& Behaviour::StaticType() {
    // Registered as a property so that a write by name goes through SetEnabled instead of setting
    // the flag behind its back.
    static const TypeInfo t = DefineType<Behaviour, Component>(
        "Behaviour", {Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled)});
    return t;
}

const TypeInfo& Transform::StaticType() {
    // position and localPosition end in the same stored member, as do the two angle properties in
    // localRotation, so when both of a pair are written the later one wins.
    static const TypeInfo t = DefineType<Transform, Component>(
        "Transform", {Field("localPosition", &Transform::localPosition), Field("localScale", &Transform::localScale),
                      Property("position", &Transform::position, &Transform::SetPosition),
                      Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles),
                      Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)});
    return t;
}

}  // namespace kestrune
