// UIPanel: the close button's end of a panel. It hides the panel's own object and, unless the panel
// says otherwise, puts the global time scale back to 1 (a panel closing over a paused fight resumes
// it). Depends on behaviour.h and the sound manager.
#pragma once

#include "platform/behaviour.h"

namespace kestrune {

class UIPanel : public Behaviour {
    KESTRUNE_COMPONENT(UIPanel)
public:
    bool isNormalTimeScale = true;

    void ClosePanel();
    // While the time scale is not 1, set it to 1 and wait a frame; then one frame more.
    Sequence ReturnTimeScaleNormal();
};

}  // namespace kestrune
