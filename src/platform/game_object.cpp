// Game objects: hierarchy, activation and components.
#include "platform/game_object.h"

#include <algorithm>

#include "platform/behaviour.h"
#include "platform/world.h"

namespace kestrune {

// Keeps the object tree and each object's components, and tells the World when either changes. An
// object counts as active only if it and all its ancestors have their own flag set, so SetActive
// and SetParent compare that combined state before and after a change. Deactivation is announced
// before the change and activation after it, so in both cases the World sees a subtree that reads
// as active. Behaviours forward their coroutines and enabled changes to the World through their
// owner.
GameObject::GameObject(World& world) : world_(&world) {}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool was = activeInHierarchy();
    if (active) {
        activeSelf_ = true;
        // Under an inactive parent the flag is only remembered; the notice comes once the
        // ancestors are active too.
        if (activeInHierarchy()) world_->OnActivated(*this);
    } else {
        // The disable notices walk the subtree while it still reads as active.
        if (was) world_->OnDeactivating(*this);
        activeSelf_ = false;
    }
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // The walk starts at newParent itself, so it also refuses this object as its own parent. A
    // cycle would make the upward loops here run forever.
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) {
            world_->log.Error("SetParent: \"" + name + "\" cannot become a child of its own descendant");
            return;
        }
    // The world pose must be read before the parent link changes, as it is restored from these
    // copies afterwards.
    Vector3 pos = transform_->position();
    Quaternion rot = transform_->rotation();
    Vector3 scale = transform_->lossyScale();
    bool was = activeInHierarchy();
    // Sent before the move, while the old parents still make the object read as active.
    if (was && newParent && !newParent->activeInHierarchy()) world_->OnDeactivating(*this);
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        transform_->SetPosition(pos);
        transform_->SetRotation(rot);
        Vector3 ps = parent_ ? parent_->transform().lossyScale() : Vector3::One();
        // World scale 6 under a parent scale of 2 gives local 3. On an axis where the parent's
        // scale is 0, the world value is kept as the local one.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        transform_->localScale = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
    }
    if (!was && activeInHierarchy()) world_->OnActivated(*this);
}

GameObject* GameObject::GetChild(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }

GameObject* GameObject::FindChild(std::string_view childName) const {
    for (GameObject* c : children_)
        if (c->name == childName) return c;
    return nullptr;
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* o = this;
    // An empty path returns this object, and "A/" gives the same result as "A". A missing part
    // makes o null and ends the loop.
    while (!path.empty() && o) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        o = o->FindChild(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(o);
}

GameObject* GameObject::FindDeep(std::string_view descendantName) const {
    // A child's whole subtree is searched before its next sibling, so a deep match under the first
    // child beats a direct second child.
    for (GameObject* c : children_) {
        if (c->name == descendantName) return c;
        if (GameObject* d = c->FindDeep(descendantName)) return d;
    }
    return nullptr;
}

bool GameObject::IsChildOf(const GameObject& ancestor) const {
    for (const GameObject* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = this;
    if (auto* t = dynamic_cast<Transform*>(&c)) {
        // The first Transform attached stays the object's transform; later ones are only stored.
        if (!transform_) transform_ = t;
    }
    components_.push_back(std::move(component));
    // The reference outlives the move because only the pointer changes hands. The World is told
    // last, when owner and list are already in place.
    world_->OnComponentAdded(c);
}

Component& GameObject::AddComponent(const TypeInfo& type) {
    std::unique_ptr<Component> c = type.create();
    Component& ref = *c;
    AttachComponent(std::move(c));
    return ref;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (c->Type().IsA(type)) return c.get();
    return nullptr;
}

// Climbs each component's base types, so a base class name finds a derived component.
Component* GameObject::GetComponent(std::string_view typeName) const {
    for (auto& c : components_)
        for (const TypeInfo* t = &c->Type(); t; t = t->base)
            if (t->name == typeName) return c.get();
    return nullptr;
}

// ---------------------------------------------------------------- Component / Behaviour

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }

Behaviour::Behaviour() = default;

bool Behaviour::isActiveAndEnabled() const { return enabled_ && IsAttached() && gameObject().activeInHierarchy(); }

void Behaviour::StartCoroutine(Sequence sequence) {
    if (!IsAttached()) return;
    world().StartSequence(*this, std::move(sequence));
}

void Behaviour::StopAllCoroutines() {
    if (IsAttached()) world().StopSequences(*this);
}

void Behaviour::SetEnabled(bool on) {
    if (enabled_ == on) return;
    // Set before the World is told, so isActiveAndEnabled already gives the new answer during the
    // notice.
    enabled_ = on;
    if (IsAttached()) gameObject().world().OnBehaviourEnabledChanged(*this);
}

}  // namespace kestrune
