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

// Which store a World gets when --prefs names none.
enum class StoreUse {
    Player,  // the player's own store in the data folder, or the next free profile beside it
    Fresh,   // a fresh in-memory store (scenario runs and simulations never touch the player's)
};

// --prefs names the store for every use (copies and scenario files naming one path share it).
// Headless worlds have seed 1, no visual models and no log file.
std::unique_ptr<World> MakeGameWorld(const AppOptions& options, std::shared_ptr<const Content> content, bool headless,
                                     StoreUse store);

}  // namespace kestrune
