// Moving to support/fight_world.h (FightKind::Hits): the old name, kept until no test uses it.
#pragma once

#include "support/fight_world.h"

namespace kestrune::test {

constexpr float kHitFrame = kFrame;

struct HitWorld : FightWorld {
    explicit HitWorld(const std::string& mode = "VersusComputer") : FightWorld(FightKind::Hits, mode) {}
};

}  // namespace kestrune::test
