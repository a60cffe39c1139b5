// ReadoutSwitch: shows the frame-rate readout while the settings ask for it and toggles the render
// scale readout with F3. The readouts keep running while hidden (the scale keys still work).
// Depends on behaviour.h and the settings' preference keys.
#pragma once

#include "platform/behaviour.h"
#include "platform/object.h"

namespace kestrune {

class GameObject;
class Image;

class ReadoutSwitch : public Behaviour {
    KESTRUNE_COMPONENT(ReadoutSwitch)
public:
    Ref<GameObject> fpsReadout;         // the object of the ShowFPS label
    Ref<GameObject> resolutionReadout;  // the object of the DynamicResolution label
    Ref<Image> fpsPlate, resolutionPlate;  // the dark plates under them, shown with them
    bool resolutionShown = false;

    void Update() override;
};

}  // namespace kestrune
