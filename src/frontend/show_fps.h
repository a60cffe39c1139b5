// ShowFPS: a frame-rate readout, "FPS: " and the rounded-up rate of a smoothed frame time (a tenth
// of each frame's difference). Depends on behaviour.h and text.h.
#pragma once

#include "platform/behaviour.h"
#include "platform/object.h"

namespace kestrune {

class Text;

class ShowFPS : public Behaviour {
    KESTRUNE_COMPONENT(ShowFPS)
public:
    Ref<Text> fpsText;
    float deltaTime = 0;

    void Update() override;
};

}  // namespace kestrune
