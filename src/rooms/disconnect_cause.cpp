// Names of the disconnect causes, as the game logs them ("Cause: ServerFull").
// Depends on disconnect_cause.h.
#include "rooms/disconnect_cause.h"

namespace kestrune::rooms {

// Translates disconnect causes in two directions: to a static name for the log, and from the
// number received with a disconnect back to a cause. The two are independent, so a new cause needs
// a case here and, if the server sends it, a place inside the range CauseFromServerCode accepts.
const char* DisconnectCauseName(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::None: return "None";
        case DisconnectCause::ClientDisconnect: return "ClientDisconnect";
        case DisconnectCause::InvalidAddress: return "InvalidAddress";
        case DisconnectCause::ServerUnreachable: return "ServerUnreachable";
        case DisconnectCause::ConnectionLost: return "ConnectionLost";
        case DisconnectCause::ServerProtocolError: return "ServerProtocolError";
        case DisconnectCause::TransportError: return "TransportError";
        case DisconnectCause::ProtocolMismatch: return "ProtocolMismatch";
        case DisconnectCause::ServerFull: return "ServerFull";
        case DisconnectCause::AddressLimit: return "AddressLimit";
        case DisconnectCause::HelloTimeout: return "HelloTimeout";
        case DisconnectCause::MalformedMessage: return "MalformedMessage";
        case DisconnectCause::ProtocolViolation: return "ProtocolViolation";
        case DisconnectCause::RateLimit: return "RateLimit";
        case DisconnectCause::CacheLimit: return "CacheLimit";
        case DisconnectCause::ServerShutdown: return "ServerShutdown";
    }
    return "Unknown";
}

DisconnectCause CauseFromServerCode(std::uint32_t code) {
    // Accepts 16 to 24 as one unbroken run: 17 becomes ServerFull. A cause added after
    // ServerShutdown stays unknown until the upper bound moves, and a gap in the run would let a
    // nameless value through the cast.
    if (code >= static_cast<std::uint32_t>(DisconnectCause::ProtocolMismatch) &&
        code <= static_cast<std::uint32_t>(DisconnectCause::ServerShutdown))
        return static_cast<DisconnectCause>(code);
    // Codes 1 to 6 end here too, though they are enumerators: a server sending 2 yields
    // ConnectionLost, not InvalidAddress.
    return DisconnectCause::ConnectionLost;
}

}  // namespace kestrune::rooms
