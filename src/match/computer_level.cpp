// Computer opponent levels per mode.
#include "match/computer_level.h"

#include "ai/ai.h"
#include "platform/game_object.h"
#include "platform/world.h"

namespace kestrune {

std::optional<LevelAI> ArcadeLevel(int totalGame) {
    static constexpr LevelAI kLadder[12] = {LevelAI::Level1, LevelAI::Level2, LevelAI::Level3, LevelAI::Level3,
                                            LevelAI::Level4, LevelAI::Level4, LevelAI::Level5, LevelAI::Level5,
                                            LevelAI::Level5, LevelAI::Level5, LevelAI::Level5, LevelAI::Level5};
    // Steps count from 1 and the table from 0, so step 7 reads index 6, Level5. For 0 or 13 the
    // empty result makes SetUpComputerOpponent keep the level the component already has.
    if (totalGame < 1 || totalGame > 12) return std::nullopt;
    return kLadder[totalGame - 1];
}

std::optional<LevelAI> VersusLevel(int storedLevel) {
    if (storedLevel < 1 || storedLevel > 5) return std::nullopt;
    // The cast relies on LevelAI counting up from Level1 as 0: a stored 3 becomes 2, Level3.
    return LevelAI(storedLevel - 1);
}

bool SetUpComputerOpponent(GameObject& fighter, bool enable, std::optional<LevelAI> level) {
    AI* ai = fighter.GetComponent<AI>();
    if (!ai) {
        fighter.world().log.Error("Opponent \"" + fighter.name + "\" has no AI component");
        return false;
    }
    // Enabling does not depend on a level being given, so training can switch the computer off by
    // passing none.
    ai->SetEnabled(enable);
    if (level) ai->levelAI = *level;
    return true;
}

}  // namespace kestrune
