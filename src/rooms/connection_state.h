// The client's detailed connection state, whose name the game's status label shows with a blank
// before every capital ("ConnectedToMaster" reads " Connected To Master").
// Depends on the standard library only.
#pragma once

#include <cstdint>

namespace kestrune::rooms {

enum class ConnectionState : std::uint8_t {
    Disconnected,
    Connecting,         // the transport handshake is under way
    Authenticating,     // hello sent, waiting for the server's welcome
    ConnectedToMaster,  // in the service, not in a room
    JoiningRoom,        // a random join is pending
    CreatingRoom,       // a room creation is pending
    Joined,             // in a room
};

const char* ConnectionStateName(ConnectionState state);

}  // namespace kestrune::rooms
