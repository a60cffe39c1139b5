// Readable names for the room service's enums in GoogleTest failure messages.
// Depends on kestrune_rooms.
#pragma once

#include "rooms/client_event.h"
#include "rooms/connection_state.h"
#include "rooms/disconnect_cause.h"
#include "rooms/protocol.h"

#include <ostream>

namespace kestrune::rooms {

inline void PrintTo(DisconnectCause c, std::ostream* os) { *os << DisconnectCauseName(c); }
inline void PrintTo(EventKind k, std::ostream* os) { *os << EventKindName(k); }
inline void PrintTo(MessageKind k, std::ostream* os) { *os << MessageKindName(k); }
inline void PrintTo(DecodeError e, std::ostream* os) { *os << DecodeErrorName(e); }
inline void PrintTo(ConnectionState s, std::ostream* os) { *os << ConnectionStateName(s); }

}  // namespace kestrune::rooms
