// Names of the shared enumerations, index = value.
#include "fighters/fighter_enums.h"

namespace kestrune {

// Supplies the name tables of the shared enumerations. The argument only selects the overload; its
// value is ignored. Each table is built on first call, and its names must keep the enumerators'
// order.
const EnumInfo& ReflectEnum(TypeController) {
    static const EnumInfo e{"TypeController", {"Player", "Enemy"}};
    return e;
}

const EnumInfo& ReflectEnum(StatusGame) {
    static const EnumInfo e{"StatusGame", {"Nothing", "SearchingForPlayer", "Start", "Playing", "End"}};
    return e;
}

const EnumInfo& ReflectEnum(StatusNetwork) {
    static const EnumInfo e{"StatusNetwork", {"Offline", "Online"}};
    return e;
}

const EnumInfo& ReflectEnum(LevelAI) {
    static const EnumInfo e{"LevelAI", {"Level1", "Level2", "Level3", "Level4", "Level5"}};
    return e;
}

}  // namespace kestrune
