// Names of the multiplayer client's connection states and disconnect causes.
// Depends on network_state.h.
#include "platform/network_state.h"

namespace kestrune {

// Turns each connection state and disconnect cause into fixed text for labels and logs. The two
// functions are independent, keep no state and return pointers to string literals, so a caller may
// hold the result for the life of the program and must not free it. A new enumerator needs its own
// case here, since the text is written by hand.
const char* ConnectionStateName(ConnectionState state) {
    switch (state) {
        case ConnectionState::Disconnected: return "Disconnected";
        case ConnectionState::FindingRelay: return "FindingRelay";
        case ConnectionState::Connecting: return "Connecting";
        case ConnectionState::Authenticating: return "Authenticating";
        case ConnectionState::ConnectedToMaster: return "ConnectedToMaster";
        case ConnectionState::JoinedLobby: return "JoinedLobby";
        case ConnectionState::JoiningRoom: return "JoiningRoom";
        case ConnectionState::CreatingRoom: return "CreatingRoom";
        case ConnectionState::Joined: return "Joined";
    }
    // Reached only by a value that matches no case, such as an integer cast to the enumeration.
    // With no default label, compilers can warn when an enumerator is left out.
    return "Unknown";
}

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
    // Keeps the result non-null for a cause outside the cases, so it can go straight into a log
    // line.
    return "Unknown";
}

}  // namespace kestrune
