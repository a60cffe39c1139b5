// The handle of a network object (view id, ownership, remote calls, state stream) now lives in
// the engine layer beside the multiplayer client; this header keeps the game's includes working.
// Depends on platform/network_view.h.
#pragma once

#include "platform/network_view.h"
