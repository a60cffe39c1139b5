// Makes the World of one game session: preferences (file or in-memory), log file, content, and every
// scene and template of the game registered.
#pragma once

#include <memory>
#include <string>

#include "app/app_options.h"

namespace kestrune {

class World;

// Headless worlds (scenario, simulate) use an in-memory store unless --prefs names a file, and seed 1.
std::unique_ptr<World> MakeGameWorld(const AppOptions& options, bool headless, std::string& error);

}  // namespace kestrune
