// NetworkStatusLabel: until the phone is in a room, shows the client's connection state (a blank
// before each capital) with the animated dots, on its own text and on the match controller's
// status line; then hands over to the match controller's searching state and stops.
// Depends on the engine's network client and GameManager.
#pragma once

#include <string>

#include "platform/behaviour.h"
#include "platform/object.h"

namespace kestrune {

class Text;

class NetworkStatusLabel : public Behaviour {
    KESTRUNE_COMPONENT(NetworkStatusLabel)
public:
    Ref<Text> statusNetworkText;

    // "WaitingForRoom" reads " Waiting For Room".
    static std::string SpacedName(const std::string& name);

    void Update() override;
};

}  // namespace kestrune
