// Why a connection ended or never started: one named cause shared by the server (which sends it
// as the ENet disconnect code) and the client (which reports it in its events).
// Depends on the standard library only.
#pragma once

#include <cstdint>

namespace kestrune::rooms {

// The numbers travel on the wire as the disconnect code: keep them stable.
enum class DisconnectCause : std::uint32_t {
    None = 0,
    // decided by the client
    ClientDisconnect = 1,     // this client asked to leave
    InvalidAddress = 2,       // the server address could not be read
    ServerUnreachable = 3,    // nothing answered in time
    ConnectionLost = 4,       // the connection timed out after it was made
    ServerProtocolError = 5,  // the server sent something this client could not decode
    TransportError = 6,       // the socket could not be created
    // sent by the server
    ProtocolMismatch = 16,
    ServerFull = 17,
    AddressLimit = 18,  // too many connections from one address
    HelloTimeout = 19,
    MalformedMessage = 20,
    ProtocolViolation = 21,  // a well-formed message at the wrong time or on the wrong channel
    RateLimit = 22,
    CacheLimit = 23,  // the room's cache of buffered calls and creations is full
    ServerShutdown = 24,
};

const char* DisconnectCauseName(DisconnectCause cause);

// The cause a disconnect code from the server stands for; anything unknown reads as a lost
// connection (ENet reports a timeout with code 0).
DisconnectCause CauseFromServerCode(std::uint32_t code);

}  // namespace kestrune::rooms
