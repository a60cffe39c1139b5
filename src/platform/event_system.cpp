// Pointer routing to the UI.
#include "platform/event_system.h"

namespace kestrune {

EventSystem::EventSystem(World& world) : world_(world) {}
void EventSystem::ProcessPointers(const Input&) {}

}  // namespace kestrune
