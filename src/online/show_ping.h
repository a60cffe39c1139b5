// ShowPing: "PING: " and the round-trip time to the room service in milliseconds, every frame, on
// the text of its own object. Depends on the engine's network client.
#pragma once

#include "platform/behaviour.h"
#include "platform/object.h"

namespace kestrune {

class Text;

class ShowPing : public Behaviour {
    KESTRUNE_COMPONENT(ShowPing)
public:
    Ref<Text> pingText;

    void Start() override;
    void Update() override;
};

}  // namespace kestrune
