// Animator stepping.
#include "platform/animator_system.h"

namespace kestrune {

AnimatorSystem::AnimatorSystem(World& world) : world_(world) {}
void AnimatorSystem::Advance(float) {}

}  // namespace kestrune
