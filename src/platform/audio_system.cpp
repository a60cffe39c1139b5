// Audio model.
#include "platform/audio_system.h"

namespace kestrune {

AudioSystem::AudioSystem(World& world) : world_(world) {}

}  // namespace kestrune
