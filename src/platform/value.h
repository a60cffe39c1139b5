// A reflected value: what a field reads as, what a template or a scenario writes into a field,
// and what an operation takes as its argument. Enumerations carry their name beside the number.
#pragma once

#include <string>
#include <vector>

#include "platform/math.h"

namespace kestrune {

class Object;

struct Value {
    enum class Kind { Null, Bool, Int, Float, String, Vector3, Color, Object, List };

    Kind kind = Kind::Null;
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;  // String; for an enumeration read from a field, its name
    Vector3 v;
    Color c;
    Object* object = nullptr;
    std::vector<Value> list;

    static Value Bool(bool x) {
        Value r;
        r.kind = Kind::Bool;
        r.b = x;
        return r;
    }
    static Value Int(int x) {
        Value r;
        r.kind = Kind::Int;
        r.i = x;
        return r;
    }
    static Value Enum(int x, std::string name) {
        Value r = Int(x);
        r.s = std::move(name);
        return r;
    }
    static Value Float(float x) {
        Value r;
        r.kind = Kind::Float;
        r.f = x;
        return r;
    }
    static Value String(std::string x) {
        Value r;
        r.kind = Kind::String;
        r.s = std::move(x);
        return r;
    }
    static Value Vec3(Vector3 x) {
        Value r;
        r.kind = Kind::Vector3;
        r.v = x;
        return r;
    }
    static Value Col(Color x) {
        Value r;
        r.kind = Kind::Color;
        r.c = x;
        return r;
    }
    static Value ObjectRef(Object* x) {
        Value r;
        r.kind = Kind::Object;
        r.object = x;
        return r;
    }
    static Value List(std::vector<Value> x) {
        Value r;
        r.kind = Kind::List;
        r.list = std::move(x);
        return r;
    }

    bool IsNumber() const { return kind == Kind::Int || kind == Kind::Float; }
    float AsFloat() const { return kind == Kind::Float ? f : float(i); }
};

const char* KindName(Value::Kind kind);
// JSON-like text, for dumps and messages: enumerations show their name, objects their name.
std::string ToText(const Value& value);

}  // namespace kestrune
