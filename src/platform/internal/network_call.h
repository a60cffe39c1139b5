// Running a remote call on an object: the behaviours that declare the operation get it only when
// the arguments fit every one of them (a single value for an operation taking one, the whole list
// for one taking the list). Used for calls sent here and received. Depends on value.h, world.h.
#pragma once

#include <string>
#include <vector>

#include "platform/value.h"

namespace kestrune {

class GameObject;
class World;

// Runs `method` through World::CallOperation and returns true, or returns false with the reason
// in `whyNot` (nothing ran).
bool RunNetworkCall(World& world, GameObject& object, const std::string& method, const std::vector<Value>& args,
                    std::string& whyNot);

}  // namespace kestrune
