// BilingualText: a label whose text is made up by its scene (a fighter's chains in the buttons'
// names, "TRAINING: " and a name) rather than taken whole from the lists. The scene gives it in
// both languages; it shows the chosen one when it starts and again on a language switch.
// Depends on behaviour.h and setup_localize.h.
#pragma once

#include <string>

#include "platform/behaviour.h"

namespace kestrune {

class BilingualText : public Behaviour {
    KESTRUNE_COMPONENT(BilingualText)
public:
    std::string englishText, chinaText;

    void Start() override;
    // Writes the label on this object in the chosen language.
    void Refresh();
};

}  // namespace kestrune
