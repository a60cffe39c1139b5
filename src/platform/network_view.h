// The handle of a network object: its view id (the same on every client in the room), its owner,
// remote calls by name, and the components whose state it streams. The client puts one on every
// network object's root; a scene builder gives scene objects a fixed view id (1..999).
// Depends on component.h, value.h; NetworkClient (network_client.h) in its source.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/value.h"

namespace kestrune {

enum class RpcTarget {
    All,          // every client now in the room; the sender runs it at once
    AllBuffered,  // the same, and kept by the room for clients that join later
};

class NetworkView : public Component {
    KESTRUNE_COMPONENT(NetworkView)
public:
    static constexpr int kMaxSceneViewID = 999;  // 1..999: scene objects; above: players' objects

    int viewID = 0;
    // This client drives the object. Set by the client: for a player's object when it is created;
    // for a scene object (owned by the room's master client) whenever the room or master changes.
    bool isMine = false;
    int ownerActor = 0;  // 0 for scene objects
    // Components implementing NetworkObserved, in the order their state is written and read.
    // Left empty, the client fills it with those of the root object when it makes the object.
    std::vector<Ref<Component>> observed;

    bool IsMine() const;
    bool isSceneObject() const { return viewID > 0 && viewID <= kMaxSceneViewID; }

    // Calls the operation `name` on this object on every client in the room. The operation runs
    // here before RPC returns; the others get it reliably, in order, at their next frame. False
    // (with a log line) when it could not be sent.
    bool RPC(const std::string& name, RpcTarget target, const std::vector<Value>& args = {});
};

}  // namespace kestrune
