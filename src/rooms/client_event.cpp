// Names of the client's event kinds, for logs and test messages.
// Depends on client_event.h.
#include "rooms/client_event.h"

namespace kestrune::rooms {

// Maps an event kind to the spelling of its enumerator, as a string literal that lives for the
// whole program, so callers may keep the pointer and must not free it. The switch has no default,
// which lets a compiler that checks enum switches point out a newly added kind without a case.
const char* EventKindName(EventKind kind) {
    switch (kind) {
        case EventKind::Connected: return "Connected";
        case EventKind::ConnectFailed: return "ConnectFailed";
        case EventKind::Disconnected: return "Disconnected";
        case EventKind::JoinRandomFailed: return "JoinRandomFailed";
        case EventKind::CreateRoomFailed: return "CreateRoomFailed";
        case EventKind::JoinedRoom: return "JoinedRoom";
        case EventKind::PlayerEntered: return "PlayerEntered";
        case EventKind::PlayerLeft: return "PlayerLeft";
        case EventKind::MasterSwitched: return "MasterSwitched";
        case EventKind::ObjectCreated: return "ObjectCreated";
        case EventKind::ObjectDestroyed: return "ObjectDestroyed";
        case EventKind::RemoteCall: return "RemoteCall";
        case EventKind::StateRecord: return "StateRecord";
        case EventKind::RequestRejected: return "RequestRejected";
    }
    // Reached by a value outside the enumerators, such as 200 cast to EventKind; the result is
    // therefore never null.
    return "Unknown";
}

}  // namespace kestrune::rooms
