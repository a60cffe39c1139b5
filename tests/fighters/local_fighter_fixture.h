// Moving to support/fight_world.h (FightKind::Local): the old name with its pointer members,
// kept until no test uses it.
#pragma once

#include "support/fight_world.h"

namespace kestrune::test {

struct LocalFight : FightWorld {
    explicit LocalFight(const std::string& mode = "VersusComputer", bool keepOpening = false)
        : FightWorld(FightKind::Local, mode, keepOpening),
          gm(&FightWorld::gm()),
          player(&FightWorld::player()),
          enemy(&FightWorld::enemy()) {}
    GameManager* gm;
    Player* player;
    Enemy* enemy;
};

}  // namespace kestrune::test
