// Names and multipliers of the per-character fighter enumerations.
#include "content/fighter_types.h"

namespace kestrune {

// Holds the enumerators' names, listed in declaration order, and the damage factor of each attack
// level. A new level needs both a name and a case in the switch.
const EnumInfo& ReflectEnum(LevelAttack) {
    static const EnumInfo info{"LevelAttack", {"Level1", "Level2", "Level3", "Level4", "Level5"}};
    return info;
}

const EnumInfo& ReflectEnum(KnockdownAtAttack) {
    static const EnumInfo info{"KnockdownAtAttack", {"Attack7", "Attack8"}};
    return info;
}

bool AttackMultiplier(LevelAttack level, float& multiplier) {
    switch (level) {
        case LevelAttack::Level1: multiplier = 0.8f; return true;
        case LevelAttack::Level2: multiplier = 0.9f; return true;
        case LevelAttack::Level3: multiplier = 1.0f; return true;
        case LevelAttack::Level4: multiplier = 1.2f; return true;
        case LevelAttack::Level5: multiplier = 1.3f; return true;
    }
    // Reached only by a value cast from outside the enumeration; `multiplier` then keeps the
    // caller's value.
    return false;
}

}  // namespace kestrune
