// ShownEntryLabel: a text label that names whichever entry of a list of objects is shown (the
// character model or stage a screen shows now), checked after every frame's steps, so the screens'
// controllers only show and hide their models. Depends on behaviour.h and text.h.
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object.h"

namespace kestrune {

class GameObject;
class Text;

class ShownEntryLabel : public Behaviour {
    KESTRUNE_COMPONENT(ShownEntryLabel)
public:
    std::vector<Ref<GameObject>> entries;
    std::vector<std::string> names;  // same index as entries
    std::string noneText;            // while no entry is shown
    Ref<Text> label;                 // the Text on this object when left empty

    void Awake() override;
    void LateUpdate() override;
};

}  // namespace kestrune
