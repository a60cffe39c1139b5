// Where the multiplayer client stands (its connection state, whose name the status label shows)
// and why a connection ended or never started (a cause with a name, for the log).
// Plain enumerations of the engine's own, so the game never sees the room service's types.
// Depends on nothing.
#pragma once

namespace kestrune {

enum class ConnectionState {
    Disconnected,
    FindingRelay,       // no server named: looking for a relay on this machine, or starting one
    Connecting,         // the transport handshake is under way
    Authenticating,     // waiting for the service's welcome
    ConnectedToMaster,  // in the service, not in a room
    JoinedLobby,        // in the service with the lobby joined (the auto-join-lobby setting)
    JoiningRoom,        // a random join is pending
    CreatingRoom,       // a room creation is pending
    Joined,             // in a room
};

enum class DisconnectCause {
    None,
    ClientDisconnect,     // this client asked to leave
    InvalidAddress,       // the server address could not be read
    ServerUnreachable,    // nothing answered in time
    ConnectionLost,       // the connection timed out after it was made
    ServerProtocolError,  // the server sent something this client could not decode
    TransportError,       // no socket could be made
    ProtocolMismatch,     // the server speaks another protocol version
    ServerFull,
    AddressLimit,  // too many connections from this address
    HelloTimeout,
    MalformedMessage,  // the server could not decode what this client sent
    ProtocolViolation,
    RateLimit,   // this client sent too much
    CacheLimit,  // the room's cache of buffered calls and creations is full
    ServerShutdown,
};

// "ConnectedToMaster", "ServerUnreachable": the enumerator's own name.
const char* ConnectionStateName(ConnectionState state);
const char* DisconnectCauseName(DisconnectCause cause);

}  // namespace kestrune
