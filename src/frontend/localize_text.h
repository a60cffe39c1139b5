// LocalizeText: the game's interface texts in English and Chinese, one object for the whole run
// (the first copy survives scene loads, later copies remove themselves). Entry i of both lists is
// the same text. Depends on behaviour.h.
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.h"

namespace kestrune {

class LocalizeText : public Behaviour {
    KESTRUNE_COMPONENT(LocalizeText)
public:
    static LocalizeText* Instance();

    std::vector<std::string> englishText;
    std::vector<std::string> chinaText;

    void Awake() override;
};

}  // namespace kestrune
