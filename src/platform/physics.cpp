// Physics world: bodies, fixtures, the layer matrix and contact notices.
#include "platform/physics.h"

namespace kestrune {

Physics::Physics(World& world) : world_(world) {}
Physics::~Physics() = default;
void Physics::Step(float) {}

}  // namespace kestrune
