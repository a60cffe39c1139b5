// NetworkRigidbody: carries a network object's body velocity in its state stream and copies the
// received velocity onto the copy's body every fixed step, so the copy's physics moves as the
// owner's does between position records. Bodies here stay upright on the fight line (no turning),
// so an angular velocity is never streamed. Depends on the engine's network client and Rigidbody.
#pragma once

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/network_state_stream.h"
#include "platform/object.h"

namespace kestrune {

class Rigidbody;

class NetworkRigidbody : public Behaviour, public NetworkObserved {
    KESTRUNE_COMPONENT(NetworkRigidbody)
public:
    bool m_SynchronizeVelocity = true;
    // Kept for the record layout; the engine's bodies have no angular velocity, so a template that
    // sets it gets one warning and the flag is dropped at first enable on both sides alike.
    bool m_SynchronizeAngularVelocity = false;
    Ref<Rigidbody> m_Body;
    Vector3 velocityReceived;
    Vector3 angularVelocityReceived;
    float speedLerp2 = 1;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnSerializeView(StateStream& stream, bool isWriting) override;
};

}  // namespace kestrune
