// Helpers to write a component's reflection table:
//   const TypeInfo& Player::StaticType() {
//       static const TypeInfo t = DefineType<Player, Fighter>("Player",
//           {Field("thuTuAttack", &Player::thuTuAttack), ...},
//           {Operation("Hit", &Player::Hit), ...});
//       return t;
//   }
// Field types: bool, int, float, std::string, Vector3, Color, enumerations (with a
// `const EnumInfo& ReflectEnum(E)` found next to the enum), Ref<T>, TemplateRef and std::vector
// of any of these.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/template_registry.h"
#include "platform/type_info.h"
#include "platform/value.h"

namespace kestrune {

// Turns typed C++ members into the type-erased tables that TypeInfo carries. ValueTraits<T>
// converts between T and Value in both directions; Field, Property and Operation capture a member
// pointer in lambdas, and DefineType gathers the results with the base class's table and a
// factory. A field write goes from Value through From into a temporary and then into the member,
// so a rejected value leaves the component as it was and err says why. The lambdas cast Component
// to C without a check, so a table entry may be used only on an instance of its class.
class World;
// This function and ObjectName need no more of World and Object than their names, so the
// conversions below can call them without the full definitions.
bool TemplateExists(World& world, const std::string& name);
std::string ObjectName(const Object* o);

// The primary template has no body, so a field of an unsupported type fails to compile instead of
// failing at run time. The second parameter exists for the enumeration specialisation, which
// selects itself with enable_if.
template <class T, class = void>
struct ValueTraits;

template <>
struct ValueTraits<bool> {
    static std::string Name() { return "bool"; }
    static Value To(bool x) { return Value::Bool(x); }
    static bool From(const Value& v, bool& out, World&, std::string& err) {
        // The comma expression first stores the message in err and then yields false; the
        // successful branches elsewhere use the same form to assign out and return true.
        if (v.kind != Value::Kind::Bool) return err = "expected true or false", false;
        out = v.b;
        return true;
    }
};

template <>
struct ValueTraits<int> {
    static std::string Name() { return "int"; }
    static Value To(int x) { return Value::Int(x); }
    static bool From(const Value& v, int& out, World&, std::string& err) {
        if (v.kind == Value::Kind::Int) return out = v.i, true;
        // A float is taken only when it has no fractional part: 3.0 becomes 3, while 2.5 differs
        // from float(2) and falls through to the error.
        if (v.kind == Value::Kind::Float && v.f == float(int(v.f))) return out = int(v.f), true;
        return err = "expected a whole number", false;
    }
};

template <>
struct ValueTraits<float> {
    static std::string Name() { return "float"; }
    static Value To(float x) { return Value::Float(x); }
    static bool From(const Value& v, float& out, World&, std::string& err) {
        // Whole numbers are welcome here too, since the test is IsNumber and not the Float kind
        // alone.
        if (!v.IsNumber()) return err = "expected a number", false;
        out = v.AsFloat();
        return true;
    }
};

template <>
struct ValueTraits<std::string> {
    static std::string Name() { return "string"; }
    static Value To(const std::string& x) { return Value::String(x); }
    static bool From(const Value& v, std::string& out, World&, std::string& err) {
        if (v.kind != Value::Kind::String) return err = "expected a string", false;
        out = v.s;
        return true;
    }
};

// A 2-vector reads and writes as a list of two numbers: [x, y].
template <>
struct ValueTraits<Vector2> {
    static std::string Name() { return "Vector2"; }
    static Value To(Vector2 x) { return Value::List({Value::Float(x.x), Value::Float(x.y)}); }
    static bool From(const Value& v, Vector2& out, World&, std::string& err) {
        // The size is tested before the elements are indexed, so a short list ends in the error
        // and not in an out-of-range read.
        if (v.kind == Value::Kind::List && v.list.size() == 2 && v.list[0].IsNumber() && v.list[1].IsNumber()) {
            out = {v.list[0].AsFloat(), v.list[1].AsFloat()};
            return true;
        }
        return err = "expected [x, y]", false;
    }
};

template <>
struct ValueTraits<Vector3> {
    static std::string Name() { return "Vector3"; }
    static Value To(Vector3 x) { return Value::Vec3(x); }
    static bool From(const Value& v, Vector3& out, World&, std::string& err) {
        // To writes the Vector3 kind, but a plain list of three numbers is read as well, so
        // hand-written data can use either form.
        if (v.kind == Value::Kind::Vector3) return out = v.v, true;
        if (v.kind == Value::Kind::List && v.list.size() == 3 && v.list[0].IsNumber() && v.list[1].IsNumber() &&
            v.list[2].IsNumber()) {
            out = {v.list[0].AsFloat(), v.list[1].AsFloat(), v.list[2].AsFloat()};
            return true;
        }
        return err = "expected [x, y, z]", false;
    }
};

template <>
struct ValueTraits<Color> {
    static std::string Name() { return "Color"; }
    static Value To(Color x) { return Value::Col(x); }
    static bool From(const Value& v, Color& out, World&, std::string& err) {
        if (v.kind == Value::Kind::Color) return out = v.c, true;
        // A string that FromHex rejects drops through to the last line, because it cannot pass the
        // list test either.
        if (v.kind == Value::Kind::String && Color::FromHex(v.s, out)) return true;
        if (v.kind == Value::Kind::List && (v.list.size() == 3 || v.list.size() == 4)) {
            // Alpha starts at 1, so [1, 0, 0] gives an opaque red {1, 0, 0, 1} and only a fourth
            // number changes it. Components are not clamped here, so 2.5 is stored as 2.5.
            float c[4] = {1, 1, 1, 1};
            for (size_t k = 0; k < v.list.size(); ++k) {
                if (!v.list[k].IsNumber()) return err = "expected \"#rrggbb\" or [r, g, b(, a)]", false;
                c[k] = v.list[k].AsFloat();
            }
            out = {c[0], c[1], c[2], c[3]};
            return true;
        }
        return err = "expected \"#rrggbb\" or [r, g, b(, a)]", false;
    }
};

template <>
struct ValueTraits<TemplateRef> {
    static std::string Name() { return "Template"; }
    static Value To(const TemplateRef& x) { return Value::String(x.name); }
    static bool From(const Value& v, TemplateRef& out, World& w, std::string& err) {
        // Null and the empty string both clear the reference. Any other name must already exist in
        // the world, so templates have to be registered before fields that name them are set.
        if (v.kind == Value::Kind::Null) return out = {}, true;
        if (v.kind != Value::Kind::String) return err = "expected a template name", false;
        if (!v.s.empty() && !TemplateExists(w, v.s)) return err = "no template named \"" + v.s + "\"", false;
        out.name = v.s;
        return true;
    }
};

template <class E>
struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    // E{} serves only to pick the right ReflectEnum overload by argument-dependent lookup; its
    // value has no meaning. That is why the function must stand in the enumeration's own
    // namespace.
    static const EnumInfo& Info() { return ReflectEnum(E{}); }
    static std::string Name() { return Info().name; }
    // The number and its name travel together, so a reader of the Value can show the name without
    // knowing E.
    static Value To(E x) { return Value::Enum(int(x), Info().NameOf(int(x))); }
    static bool From(const Value& v, E& out, World&, std::string& err) {
        const EnumInfo& info = Info();
        // A negative n means no match. A string is looked up by name, and an integer must be an
        // index into the listed values: with three values 0, 1 and 2 pass and 3 is refused.
        // Integer input therefore relies on enumerators numbered from 0 without gaps.
        int n = -1;
        if (v.kind == Value::Kind::String) n = info.Find(v.s);
        else if (v.kind == Value::Kind::Int && v.i >= 0 && v.i < int(info.values.size())) n = v.i;
        if (n < 0) return err = ToText(v) + " is not a " + info.name, false;
        out = E(n);
        return true;
    }
};

template <class T>
struct ValueTraits<Ref<T>> {
    static std::string Name() { return "Ref<" + std::string(NameOf()) + ">"; }
    // Only GameObject is told apart. A reference to a more specific component class still reads as
    // Ref<Component>, so the type name alone does not tell which class From will accept.
    static const char* NameOf() {
        if constexpr (std::is_same_v<T, GameObject>) return "GameObject";
        else return "Component";
    }
    static Value To(const Ref<T>& x) { return Value::ObjectRef(x.Get()); }
    static bool From(const Value& v, Ref<T>& out, World&, std::string& err) {
        if (v.kind == Value::Kind::Null) return out = nullptr, true;
        if (v.kind != Value::Kind::Object) return err = "expected an object reference", false;
        // An object value may itself hold a null pointer; it clears the field just as the Null
        // kind does.
        if (!v.object) return out = nullptr, true;
        T* t = dynamic_cast<T*>(v.object);
        if (!t) {
            // A game object stands for its component of the wanted class, as in an editor.
            if constexpr (!std::is_same_v<T, GameObject>) {
                // The compile-time test around this keeps GetComponent from being instantiated for
                // GameObject, which is not a component. Given a game object, a Ref<Rigidbody>
                // field takes that object's Rigidbody, and if it has none t stays null and the
                // error below is returned.
                if (auto* go = dynamic_cast<GameObject*>(v.object)) t = go->GetComponent<T>();
            }
        }
        if (!t) return err = "\"" + ObjectName(v.object) + "\" is not of the field's class", false;
        out = Ref<T>(t);
        return true;
    }
};

template <class T>
struct ValueTraits<std::vector<T>> {
    static std::string Name() { return "list<" + ValueTraits<T>::Name() + ">"; }
    static Value To(const std::vector<T>& xs) {
        std::vector<Value> out;
        out.reserve(xs.size());
        for (const T& x : xs) out.push_back(ValueTraits<T>::To(x));
        return Value::List(std::move(out));
    }
    static bool From(const Value& v, std::vector<T>& out, World& w, std::string& err) {
        if (v.kind != Value::Kind::List) return err = "expected a list", false;
        // Items are gathered in a separate vector, so a bad item leaves out untouched instead of
        // half filled.
        std::vector<T> tmp(v.list.size());
        for (size_t i = 0; i < v.list.size(); ++i) {
            // Converting into a local T and then moving it also works for std::vector<bool>, whose
            // elements are proxies that cannot bind to the bool& that From takes.
            T item{};
            if (!ValueTraits<T>::From(v.list[i], item, w, err)) {
                // Each level of nesting adds its own prefix, so a bad number inside a list of
                // lists reads like "item 2: item 0: expected a number".
                err = "item " + std::to_string(i) + ": " + err;
                return false;
            }
            tmp[i] = std::move(item);
        }
        out = std::move(tmp);
        return true;
    }
};

// Gives null for types that are not enumerations. A vector of an enumeration also gets null, since
// the test looks at the vector type itself.
template <class T>
const EnumInfo* EnumInfoFor() {
    if constexpr (std::is_enum_v<T>) return &ValueTraits<T>::Info();
    else return nullptr;
}

// C is the class that declares the member, which may be a base of the class being described: a
// pointer to an inherited member has the base's type, and the casts below still hold for the
// derived object. The member pointer is captured by value, so the FieldInfo depends on no outside
// object.
template <class C, class T>
FieldInfo Field(std::string name, T C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = ValueTraits<T>::Name();
    f.enumInfo = EnumInfoFor<T>();
    f.get = [member](const Component& c) { return ValueTraits<T>::To(static_cast<const C&>(c).*member); };
    f.set = [member](Component& c, const Value& v, World& w, std::string& err) {
        // T must be default constructible. The member is assigned only after the whole conversion
        // has succeeded.
        T tmp{};
        if (!ValueTraits<T>::From(v, tmp, w, err)) return false;
        static_cast<C&>(c).*member = std::move(tmp);
        return true;
    };
    return f;
}

// A field backed by a getter and a setter (world position, enabled flags).
template <class C, class T>
FieldInfo Property(std::string name, T (C::*getter)() const, void (C::*setter)(T)) {
    FieldInfo f;
    f.name = std::move(name);
    // T may be a reference such as const std::string&, as the getter and setter must agree on it
    // exactly. Decaying it gives the plain type that has a ValueTraits and can be held in a
    // temporary.
    f.typeName = ValueTraits<std::decay_t<T>>::Name();
    f.enumInfo = EnumInfoFor<std::decay_t<T>>();
    f.get = [getter](const Component& c) {
        return ValueTraits<std::decay_t<T>>::To((static_cast<const C&>(c).*getter)());
    };
    // A null setter makes the property read-only, but set is still filled with a function that
    // reports so. Callers can therefore invoke set without testing it first.
    if (setter)
        f.set = [setter](Component& c, const Value& v, World& w, std::string& err) {
            std::decay_t<T> tmp{};
            if (!ValueTraits<std::decay_t<T>>::From(v, tmp, w, err)) return false;
            (static_cast<C&>(c).*setter)(tmp);
            return true;
        };
    else f.set = [](Component&, const Value&, World&, std::string& err) { return err = "read-only", false; };
    return f;
}

// The overloads are chosen by the method's parameter type, and the Arg tag records which kind of
// Value a caller should pass. Unlike a field's set, an operation does not go through ValueTraits
// and has no way to report a wrong argument.
template <class C>
OperationInfo Operation(std::string name, void (C::*fn)()) {
    return {std::move(name), OperationInfo::Arg::None,
            [fn](Component& c, const Value&) { (static_cast<C&>(c).*fn)(); }};
}
template <class C>
OperationInfo Operation(std::string name, void (C::*fn)(int)) {
    // A float argument is truncated towards zero, so 2.9 calls the method with 2.
    return {std::move(name), OperationInfo::Arg::Int, [fn](Component& c, const Value& v) {
                (static_cast<C&>(c).*fn)(v.kind == Value::Kind::Float ? int(v.f) : v.i);
            }};
}
template <class C>
OperationInfo Operation(std::string name, void (C::*fn)(float)) {
    return {std::move(name), OperationInfo::Arg::Float,
            [fn](Component& c, const Value& v) { (static_cast<C&>(c).*fn)(v.AsFloat()); }};
}
template <class C>
OperationInfo Operation(std::string name, void (C::*fn)(bool)) {
    // A value that is not a Bool is judged by its integer, so 2 counts as true and 0 as false.
    return {std::move(name), OperationInfo::Arg::Bool, [fn](Component& c, const Value& v) {
                (static_cast<C&>(c).*fn)(v.kind == Value::Kind::Bool ? v.b : v.i != 0);
            }};
}
template <class C>
OperationInfo Operation(std::string name, void (C::*fn)(std::string)) {
    return {std::move(name), OperationInfo::Arg::String,
            [fn](Component& c, const Value& v) { (static_cast<C&>(c).*fn)(v.s); }};
}
// Remote-call receivers take the call's argument list.
template <class C>
OperationInfo Operation(std::string name, void (C::*fn)(const std::vector<Value>&)) {
    return {std::move(name), OperationInfo::Arg::List,
            [fn](Component& c, const Value& v) { (static_cast<C&>(c).*fn)(v.list); }};
}

// The fields and operations given here are only those passed in for C; inherited ones are reached
// through t.base and are not copied.
template <class C, class Base>
TypeInfo DefineType(std::string name, std::vector<FieldInfo> fields, std::vector<OperationInfo> operations = {}) {
    TypeInfo t;
    t.name = std::move(name);
    // Calling Base::StaticType builds the base's table first if needed. Only its address is kept,
    // so StaticType must return an object with static lifetime. A root class passes void as Base
    // and keeps the default base.
    if constexpr (!std::is_same_v<Base, void>) t.base = &Base::StaticType();
    t.fields = std::move(fields);
    t.operations = std::move(operations);
    // Abstract classes and those without a public default constructor get no factory, so create
    // must be tested before it is called.
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
        t.create = [] { return std::unique_ptr<Component>(new C()); };
    return t;
}

}  // namespace kestrune

// A reflected field named after its member, the name written once: KESTRUNE_FIELD(Fighter, speedRun).
#define KESTRUNE_FIELD(Class, member) ::kestrune::Field(#member, &Class::member)
