// Graphics settings.
#include "platform/graphics.h"

namespace kestrune {

Graphics::Graphics(World& world) : world_(world) {}

}  // namespace kestrune
