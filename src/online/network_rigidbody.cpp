// Remote body velocity.
#include "online/network_rigidbody.h"

#include "platform/game_object.h"
#include "platform/network_client.h"
#include "platform/network_view.h"
#include "platform/reflect.h"
#include "platform/rigidbody.h"
#include "platform/world.h"

namespace kestrune {

// Carries a body's velocity from its owner to the remote copies. OnSerializeView writes it on the
// owning side and keeps the latest received value in velocityReceived elsewhere, and FixedUpdate
// puts that value on the remote body at each physics step. Both depend on the body found in Awake
// and do nothing without it or without a view.
const TypeInfo& NetworkRigidbody::StaticType() {
    static const TypeInfo t = DefineType<NetworkRigidbody, Behaviour>(
        "NetworkRigidbody",
        {KESTRUNE_FIELD(NetworkRigidbody, m_SynchronizeVelocity),
         KESTRUNE_FIELD(NetworkRigidbody, m_SynchronizeAngularVelocity), KESTRUNE_FIELD(NetworkRigidbody, m_Body),
         KESTRUNE_FIELD(NetworkRigidbody, velocityReceived), KESTRUNE_FIELD(NetworkRigidbody, speedLerp2)});
    return t;
}

void NetworkRigidbody::Awake() { m_Body = GetComponent<Rigidbody>(); }

void NetworkRigidbody::Start() {
    if (m_SynchronizeAngularVelocity) {
        world().log.Warning("NetworkRigidbody on \"" + gameObject().name +
                            "\": bodies do not turn here; the angular velocity is not streamed");
        m_SynchronizeAngularVelocity = false;
    }
}

void NetworkRigidbody::OnSerializeView(StateStream& stream, bool isWriting) {
    NetworkView* view = GetComponent<NetworkView>();
    if (!view || !m_Body) return;
    NetworkClient& network = world().network();
    bool mine = view->IsMine();
    bool scene = view->isSceneObject();
    // A scene object is written only where it is both owned and on the master client; a master
    // client that does not own it neither writes nor reads.
    bool write = isWriting && mine && (!scene || network.IsMasterClient());
    bool read = !isWriting && !mine && (!scene || !network.IsMasterClient());
    if (write) {
        if (m_SynchronizeVelocity) stream.Write(m_Body->velocity());
        return;
    }
    if (!read || !m_SynchronizeVelocity) return;
    Vector3 v;
    // Reading into a local first keeps the last good velocity when the read fails.
    if (stream.Read(v)) velocityReceived = v;
}

void NetworkRigidbody::FixedUpdate() {
    NetworkView* view = GetComponent<NetworkView>();
    if (!view || view->IsMine() || !m_Body) return;
    speedLerp2 = 1;
    // Set again at each step, so whatever local physics did to the remote body's velocity in
    // between does not last.
    if (m_SynchronizeVelocity) m_Body->SetVelocity(velocityReceived);
}

}  // namespace kestrune
