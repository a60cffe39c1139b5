// The relay the game starts inside itself when none answers on 127.0.0.1: the room service's relay
// runner behind the engine's EmbeddedRelay interface. Only the executables (and their tests) link
// the relay server. Depends on platform/embedded_relay.h and rooms/relay_runner.h.
#pragma once

#include "platform/embedded_relay.h"

namespace kestrune {

// A factory for NetworkSettings::embeddedRelay: each call makes a relay bound to 127.0.0.1 only.
EmbeddedRelayFactory LoopbackRelayFactory();

}  // namespace kestrune
