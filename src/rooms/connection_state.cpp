// Names of the client's connection states.
// Depends on connection_state.h.
#include "rooms/connection_state.h"

namespace kestrune::rooms {

// Turns a connection state into a static string that is never null and needs no freeing. The
// status label splits these names at their capitals, so changing a spelling or its capitals here
// changes the text on screen.
const char* ConnectionStateName(ConnectionState state) {
    switch (state) {
        case ConnectionState::Disconnected: return "Disconnected";
        case ConnectionState::Connecting: return "Connecting";
        case ConnectionState::Authenticating: return "Authenticating";
        case ConnectionState::ConnectedToMaster: return "ConnectedToMaster";
        case ConnectionState::JoiningRoom: return "JoiningRoom";
        case ConnectionState::CreatingRoom: return "CreatingRoom";
        case ConnectionState::Joined: return "Joined";
    }
    // A number past Joined (6), say 7 cast to the enum, ends here.
    return "Unknown";
}

}  // namespace kestrune::rooms
