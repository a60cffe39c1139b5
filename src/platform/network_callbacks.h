// What the multiplayer client tells behaviours: a behaviour that also derives from NetworkCallbacks
// hears every service event during the frame's Poll, on the main thread, while it is enabled and
// its object active; objects in creation order, then their components in order.
// Header only. Depends on network_state.h.
#pragma once

#include <string>

#include "platform/network_state.h"

namespace kestrune {

// The code OnJoinRandomFailed and OnCreateRoomFailed carry.
enum class RoomRequestFailure {
    NoMatchingRoom = 1,  // no open room matched the expected properties
    Refused = 2,         // the service (or this client, before sending) refused the request
};

class NetworkCallbacks {
public:
    virtual ~NetworkCallbacks() = default;

    virtual void OnConnectedToMaster() {}
    virtual void OnJoinedLobby() {}
    // Never got into the service; `cause` has a name (DisconnectCauseName).
    virtual void OnFailedToConnect(DisconnectCause /*cause*/) {}
    // Was in the service, now out (DisconnectCause::ClientDisconnect after Disconnect()).
    virtual void OnDisconnected(DisconnectCause /*cause*/) {}
    virtual void OnJoinRandomFailed(RoomRequestFailure /*code*/, const std::string& /*message*/) {}
    virtual void OnCreateRoomFailed(RoomRequestFailure /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinedRoom() {}
    virtual void OnPlayerEnteredRoom(int /*actorNumber*/) {}
    // The leaver's network objects have been marked for destruction by then.
    virtual void OnPlayerLeftRoom(int /*actorNumber*/) {}
    virtual void OnMasterClientSwitched(int /*newMasterActorNumber*/) {}
};

}  // namespace kestrune
