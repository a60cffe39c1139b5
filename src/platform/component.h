// Components: the parts of a game object that carry data and behaviour. A Behaviour is a component
// that the frame loop calls (Awake, OnEnable, Start, FixedUpdate, Update, LateUpdate, ...).
#pragma once

#include "platform/object.h"
#include "platform/type_info.h"

// Declares the reflection entry points of a component class; the table itself is defined in the
// class's source with DefineType.
#define KESTRUNE_COMPONENT(Class)                    \
public:                                              \
    static const ::kestrune::TypeInfo& StaticType(); \
    const ::kestrune::TypeInfo& Type() const override { return StaticType(); }

namespace kestrune {

class GameObject;
class Transform;
class World;

class Component : public Object {
public:
    virtual const TypeInfo& Type() const = 0;
    static const TypeInfo& StaticType();

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;

    template <class T>
    T* GetComponent() const;
    bool IsAttached() const { return owner_ != nullptr; }

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    bool awoken_ = false;
    bool isBehaviour_ = false;
};

}  // namespace kestrune
