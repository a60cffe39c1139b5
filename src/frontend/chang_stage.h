// ChangStage: a next-stage button's list of stage objects, one shown at a time (the first press
// shows the second entry). Depends on behaviour.h.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/object.h"

namespace kestrune {

class GameObject;

class ChangStage : public Behaviour {
    KESTRUNE_COMPONENT(ChangStage)
public:
    int idStage = 0;
    std::vector<Ref<GameObject>> stages;

    void ChangStageGameplay();
};

}  // namespace kestrune
