// This phone's seat in its online room (0 for the first player, 1 for the second), read from the
// room controller by its reflected field "currentID", so the fighters need not link the online
// folder. Header only. Depends on world.h and the reflection tables.
#pragma once

#include "platform/world.h"

namespace kestrune {

// -1 while the scene holds no room controller (offline, or before the room has started).
inline int ReadRoomSeat(const World& world) {
    const Component* room = world.FindComponent("OnlineRoomManager");
    if (!room) return -1;
    const FieldInfo* field = room->Type().FindField("currentID");
    if (!field) return -1;
    Value v = field->get(*room);
    return v.kind == Value::Kind::Int ? v.i : -1;
}

}  // namespace kestrune
