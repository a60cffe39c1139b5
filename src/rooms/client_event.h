// What the client reports from Poll(): one plain struct per event, its kind saying which fields
// are set. Events come out in the order their causes arrived. Depends on wire_types.h,
// disconnect_cause.h, protocol.h (for the refused request's kind).
#pragma once

#include "rooms/disconnect_cause.h"
#include "rooms/protocol.h"
#include "rooms/wire_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrune::rooms {

enum class EventKind : std::uint8_t {
    Connected,         // in the service ("connected to the master server")
    ConnectFailed,     // never got in: cause
    Disconnected,      // was in, now out: cause
    JoinRandomFailed,  // no open room matched: reason
    CreateRoomFailed,  // reason
    JoinedRoom,        // actor (this client's), is_master, room_name
    PlayerEntered,     // actor
    PlayerLeft,        // actor (its objects' ObjectDestroyed events come just before)
    MasterSwitched,    // actor (the new master), IsMaster (whether that is this client)
    ObjectCreated,     // view_id, actor (owner), template_name, position, rotation, group
    ObjectDestroyed,   // view_id
    RemoteCall,        // actor (sender), view_id, method, args
    StateRecord,       // actor (sender), view_id, record
    RequestRejected,   // request, reason: the server refused something this client sent
};

const char* EventKindName(EventKind kind);

struct Event {
    EventKind kind = EventKind::Connected;
    DisconnectCause cause = DisconnectCause::None;
    std::string reason;
    std::int32_t actor = 0;
    bool is_master = false;
    std::string room_name;
    std::int32_t view_id = 0;
    std::string template_name;
    Vec3 position;
    Quat rotation;
    std::uint8_t group = 0;
    std::string method;
    std::vector<Value> args;
    std::vector<std::uint8_t> record;
    MessageKind request = MessageKind::Hello;
};

}  // namespace kestrune::rooms
