// Conversions between the room service's types and the engine's: connection states, disconnect
// causes, call arguments and rotations. Only the multiplayer client's sources include this.
// Depends on network_state.h, value.h, math.h; rooms/client.h.
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/network_state.h"
#include "platform/value.h"
#include "rooms/client.h"

namespace kestrune {

ConnectionState FromRooms(rooms::ConnectionState state);
DisconnectCause FromRooms(rooms::DisconnectCause cause);
// False for the kinds the service does not carry (vectors, colours, objects, lists, null).
bool ToRooms(const Value& value, rooms::Value& out);
Value FromRooms(const rooms::Value& value);
std::vector<Value> FromRooms(const std::vector<rooms::Value>& args);
// A rotation from the network fit for a transform: unit length (zero becomes the identity).
Quaternion UnitRotation(const rooms::Quat& rotation);

}  // namespace kestrune
