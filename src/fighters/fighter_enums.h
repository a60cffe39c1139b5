// The small enumerations the fighters, the match controller and the computer opponent share: which
// side a fighter controller plays, the round state, offline or online, and the computer's level.
// Each has a ReflectEnum so fields of these types read and write by name. Depends on type_info.h.
#pragma once

#include "platform/type_info.h"

namespace kestrune {

// Player: the fighter steered by this phone; Enemy: the other one.
enum class TypeController { Player, Enemy };
enum class StatusGame { Nothing, SearchingForPlayer, Start, Playing, End };
// "Gameplay" runs Offline, "GameplayOnline" Online.
enum class StatusNetwork { Offline, Online };
enum class LevelAI { Level1, Level2, Level3, Level4, Level5 };

const EnumInfo& ReflectEnum(TypeController);
const EnumInfo& ReflectEnum(StatusGame);
const EnumInfo& ReflectEnum(StatusNetwork);
const EnumInfo& ReflectEnum(LevelAI);

}  // namespace kestrune
