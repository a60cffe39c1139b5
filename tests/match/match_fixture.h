// Moving to support/fight_world.h (FightKind::Standing): the old name, kept until no test uses it.
#pragma once

#include "support/fight_world.h"

namespace kestrune::test {

struct MatchWorld : FightWorld {
    MatchWorld() : FightWorld(FightKind::Standing) {}
};

}  // namespace kestrune::test
