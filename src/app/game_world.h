// Makes the World of one game session: preferences (file or in-memory), log file, the network
// settings from the command line, and every type, template and scene of the game registered.
#pragma once

#include <memory>
#include <string>

#include "app/app_options.h"

namespace kestrune {

class World;
struct Content;

// Loads and checks the content folder (--data, else the shipped one); null with one message.
std::shared_ptr<const Content> LoadGameContent(const AppOptions& options, std::string& error);

// Headless worlds (scenario, simulate) use an in-memory store unless --prefs names a file, seed 1,
// and no visual models.
std::unique_ptr<World> MakeGameWorld(const AppOptions& options, std::shared_ptr<const Content> content,
                                     bool headless);

}  // namespace kestrune
