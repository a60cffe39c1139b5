// The base of every engine object (game objects and components) and the weak reference `Ref<T>`
// the rules rely on: a Ref reads as null once its target has been destroyed.
#pragma once

#include <memory>
#include <string>

namespace kestrune {

class Object;

// Shared between an object and every Ref to it; cleared when the object is destroyed, so the
// Refs outlive their target safely.
struct ObjectHandle {
    Object* target = nullptr;
};

class Object {
public:
    Object() : handle_(std::make_shared<ObjectHandle>(ObjectHandle{this})) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { handle_->target = nullptr; }

    const std::shared_ptr<ObjectHandle>& Handle() const { return handle_; }
    // True from the moment Destroy was asked for (the object still exists until the end of frame).
    bool IsDestroyRequested() const { return destroyRequested_; }

private:
    friend class World;
    std::shared_ptr<ObjectHandle> handle_;
    bool destroyRequested_ = false;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? target->Handle() : nullptr) {}
    template <class U>
    Ref(const Ref<U>& other) : handle_(other.handle_) {
        static_assert(std::is_base_of_v<T, U>, "Ref<U> converts only to a Ref of a base class");
    }

    T* Get() const { return handle_ && handle_->target ? static_cast<T*>(handle_->target) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    template <class U>
    friend class Ref;
    std::shared_ptr<ObjectHandle> handle_;
};

}  // namespace kestrune
