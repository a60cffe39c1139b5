// The two per-character enumerations of the fighter data: the attack strength level that scales a
// fighter's damage, and which of Attack7 / Attack8 is its knockdown move. Each has a ReflectEnum so
// template and scenario fields of these types read and write by name. Depends on type_info.h.
#pragma once

#include "platform/type_info.h"

namespace kestrune {

// Damage multipliers 0.8, 0.9, 1.0, 1.2, 1.3 (see AttackMultiplier).
enum class LevelAttack { Level1, Level2, Level3, Level4, Level5 };
enum class KnockdownAtAttack { Attack7, Attack8 };

const EnumInfo& ReflectEnum(LevelAttack);
const EnumInfo& ReflectEnum(KnockdownAtAttack);

// The damage multiplier of a level; false for a value outside the enumeration.
bool AttackMultiplier(LevelAttack level, float& multiplier);

}  // namespace kestrune
