// Readable names for the room service's enums in GoogleTest failure messages.
// Depends on kestrune_rooms.
#pragma once

#include "rooms/client_event.h"
#include "rooms/connection_state.h"
#include "rooms/disconnect_cause.h"
#include "rooms/protocol.h"

#include <ostream>

namespace kestrune::rooms {

inline void PrintTo(DisconnectCause c, std::ostream* os) { *os << disconnect_cause_name(c); }
inline void PrintTo(EventKind k, std::ostream* os) { *os << event_kind_name(k); }
inline void PrintTo(MessageKind k, std::ostream* os) { *os << message_kind_name(k); }
inline void PrintTo(DecodeError e, std::ostream* os) { *os << decode_error_name(e); }
inline void PrintTo(ConnectionState s, std::ostream* os) { *os << connection_state_name(s); }

}  // namespace kestrune::rooms
