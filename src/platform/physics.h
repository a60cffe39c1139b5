// Rigid-body physics on the world x-y plane (Box2D 2.4 underneath). The World calls Step once per
// fixed step: transforms and colliders go into Box2D, Box2D steps, positions come back into the
// transforms, then the trigger and collision notices are delivered in a stable order.
// Depends on rigidbody.h / collider.h / collision.h for its components; Box2D stays in the source.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

class b2World;

namespace kestrune {

class World;
class GameObject;
class Behaviour;
class Rigidbody;
class Collider;
class BoxCollider;

// Notices, after each step, in this order: trigger enter, trigger stay, trigger exit, collision
// enter, collision exit; within each kind sorted by the creation order of the two colliders'
// objects. A trigger pair enters on the first step it overlaps and stays on every following step
// while it still does. Each notice goes to the behaviours of the collider's body object, then (when
// it is another object) of the collider's own object, naming the other collider.
//
// Pairs: a trigger reports any other collider, trigger or solid, on another body (never one of
// its own body), as long as at least one of the two has a body (dynamic or kinematic); two static
// colliders never meet. Solid contacts need a dynamic body on one side. A collider that is
// disabled, or whose object is deactivated, leaves its contacts with exit notices; a collider or
// object being destroyed leaves them at once and without notices (there is no one left to name),
// so a thrown weapon destroyed by its first hit reacts once. Only behaviours that are active and
// enabled hear notices.
class Physics {
public:
    explicit Physics(World& world);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    Vector3 gravity{0, -9.81f, 0};  // z ignored

    void Step(float dt);

    // One matrix per World, for solid contacts and triggers alike. A change applies from the next
    // step on and ends the contacts it forbids there (exit notices follow that step).
    // Layers 0..31; anything else is logged and ignored.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // The nearest solid collider of an object without a body (a wall, the floor) that the segment
    // from `from` to `to` meets, as of the last step (z ignored): true with the point in `hit`.
    // Triggers and everything on a body are passed through.
    bool LinecastStatic(Vector3 from, Vector3 to, Vector3& hit) const;

private:
    friend class Rigidbody;
    friend class BoxCollider;
    struct BodyEntry;
    struct ColliderEntry;
    struct Contact;
    struct Event;
    class LayerFilter;
    enum class Notice { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };

    // From Awake to OnDestroy.
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(BoxCollider& collider);
    void Remove(BoxCollider& collider);

    void SyncBodies(float dt);
    void SyncColliders();
    void SyncCollider(ColliderEntry& e);
    void ApplyMass(BodyEntry& b);
    void CreateFixture(ColliderEntry& e);
    void UpdateFixtureShape(ColliderEntry& e);
    void DestroyFixture(ColliderEntry& e);
    void ReleaseCollider(ColliderEntry& e);
    void WriteBack();
    void FindTriggerPairs();
    void FindTouchingPairs();
    void Deliver();
    void Notify(Notice kind, const Ref<BoxCollider>& self, const Ref<BoxCollider>& other);
    BodyEntry* OwnerOf(const GameObject& object) const;
    bool Collides(int a, int b) const { return (collides_[a] >> b) & 1u; }
    bool ValidLayer(int layer, const char* what) const;

    World& world_;
    std::unique_ptr<LayerFilter> filter_;
    std::unique_ptr<b2World> box2d_;
    std::vector<std::unique_ptr<BodyEntry>> bodies_;         // in registration order
    std::vector<std::unique_ptr<ColliderEntry>> colliders_;  // in registration order
    std::array<uint32_t, 32> collides_;                      // bit b of row a: layers a and b meet
    uint32_t matrixVersion_ = 0;
    uint64_t nextOrder_ = 1;
    bool stepping_ = false;
    // Pairs of this step and of the last one, sorted by the colliders' keys.
    std::vector<Contact> triggers_, lastTriggers_, touching_, lastTouching_;
    std::vector<Event> events_;            // this step's notices, in delivery order
    std::vector<ColliderEntry*> live_;     // scratch of FindTriggerPairs
    std::vector<Ref<Behaviour>> targets_;  // scratch of Notify
};

}  // namespace kestrune
