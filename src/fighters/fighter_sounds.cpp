// The fighters' sounds: each asks the fight scene's sound player, which picks the variant and the
// volume; a scene without one (a test stage) stays silent.
#include "fighters/fighter.h"
#include "frontend/sound_gameplay.h"

namespace kestrune {

void Fighter::PlayHitSound() {
    if (LeavesEffectsToCopy()) return;
    if (SoundGameplay* sound = SoundGameplay::Instance()) sound->PlayHitSound();
}

void Fighter::PlayBlockSound() {
    if (LeavesEffectsToCopy()) return;
    if (SoundGameplay* sound = SoundGameplay::Instance()) sound->PlayBlockSound();
}

void Fighter::PlayWalkBackSound() {
    if (LeavesEffectsToCopy()) return;
    if (SoundGameplay* sound = SoundGameplay::Instance()) sound->PlayWalkBackSound();
}

}  // namespace kestrune
