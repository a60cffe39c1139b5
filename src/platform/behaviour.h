// A component the frame loop calls. Hooks run only while the behaviour is enabled and its object
// is active in the hierarchy; Start runs once, before the first FixedUpdate or Update.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/sequence.h"

namespace kestrune {

class Collider;
struct Collision;

class Behaviour : public Component {
public:
    Behaviour();
    static const TypeInfo& StaticType();

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Runs the sequence to its first suspension now; the rest advances once per frame. The
    // sequence belongs to this behaviour: it stops when this behaviour's object is deactivated or
    // destroyed.
    void StartCoroutine(Sequence sequence);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    // Physics notices: `other` is the other collider of the contact.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}

private:
    friend class World;
    friend class GameObject;
    bool enabled_ = true;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
};

}  // namespace kestrune
