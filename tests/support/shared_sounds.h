// The synthesized sound bank, made once per test executable: worlds that register the game's scenes
// share it instead of synthesizing their own. Depends on procedural_sounds.h.
#pragma once

#include <memory>

#include "frontend/procedural_sounds.h"

namespace kestrune::test {

inline std::shared_ptr<const SoundBank> SharedSounds() {
    static const std::shared_ptr<const SoundBank> bank = MakeSoundBank();
    return bank;
}

}  // namespace kestrune::test
