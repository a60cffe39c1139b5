// The settings of the multiplayer client (where to connect, the version, the send and state-stream
// rates, offline mode) and the options of a room it creates. Plain structs with defaults.
// Depends on the standard library only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/embedded_relay.h"

namespace kestrune {

namespace rooms {
class MemoryHub;
}

struct NetworkSettings {
    std::string gameVersion = "1";  // clients of different versions never meet
    // "HOST:PORT" of a relay. Empty: a relay on 127.0.0.1:embeddedRelayPort, started by this
    // client (through embeddedRelay) when none answers there.
    std::string serverAddress;
    // Tests connect through an in-memory hub instead (it must outlive the connection).
    rooms::MemoryHub* hub = nullptr;
    std::uint16_t embeddedRelayPort = 7777;
    // Makes the relay this client starts when none answers on embeddedRelayPort; empty in builds
    // that host none (the client then only connects to one that is already running).
    EmbeddedRelayFactory embeddedRelay;
    std::uint32_t relayProbeTimeoutMs = 500;
    bool autoJoinLobby = true;
    // Send ticks a second: in a room, what was queued since the last tick (calls, creations, state
    // records) leaves together in one datagram at each, on a Poll (once a frame at most). It also
    // bounds the state-stream rate.
    int sendRate = 20;
    int serializationRate = 10;  // state records a second per owned object
    // A room of one on this machine: nothing is sent, calls run locally.
    bool offlineMode = false;
};

struct RoomOptions {
    std::uint8_t maxPlayers = 0;  // 0: the server's limit
    std::map<std::string, std::string> customProperties;
    std::vector<std::string> propertiesListedInLobby;  // the keys random joins may match on
    bool isVisible = true;
    bool isOpen = true;
};

}  // namespace kestrune
