// ListCombo: a fighter's ten follow-up lists. Entries are action numbers (1..9 Attack1..Attack9,
// 10 the Skill); the list with an attack's number holds what may be requested while that attack
// runs, from0 what may be requested from every other state. Pure data, set per character in the
// fighter templates. Depends on component.h.
#pragma once

#include <vector>

#include "platform/component.h"

namespace kestrune {

class ListCombo : public Component {
    KESTRUNE_COMPONENT(ListCombo)
public:
    std::vector<int> from0, from1, from2, from3, from4, from5, from6, from7, from8, from9;

    // from0 .. from9 for index 0 .. 9; null for any other index.
    std::vector<int>* From(int index);
    const std::vector<int>* From(int index) const;
};

}  // namespace kestrune
