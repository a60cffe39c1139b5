// Game session set-up.
#include "app/game_world.h"

#include "platform/data_paths.h"
#include "platform/world.h"

namespace kestrune {

std::unique_ptr<World> MakeGameWorld(const AppOptions& options, bool headless, std::string& /*error*/) {
    Log bootLog;
    std::string prefsPath = options.prefsPath;
    if (prefsPath.empty() && !headless) prefsPath = UserDataDir() + "/prefs.sqlite3";
    Prefs prefs = prefsPath.empty() ? Prefs::InMemory() : Prefs::Open(prefsPath, bootLog);
    WorldSettings settings;
    settings.seed = 1;
    auto world = std::make_unique<World>(std::move(prefs), settings);
    if (!headless) {
        std::string dir = prefsPath.substr(0, prefsPath.find_last_of('/'));
        world->log.OpenFile(dir + "/kestrune.log");
    }
    return world;
}

}  // namespace kestrune
