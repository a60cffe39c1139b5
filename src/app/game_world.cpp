// Game session set-up.
#include "app/game_world.h"
#include "app/embedded_relay.h"
#include "scenes/game_content.h"

#include "content/content_loader.h"
#include "platform/data_paths.h"
#include "platform/network_client.h"
#include "platform/prefs_claim.h"
#include "platform/world.h"
#include "scenes/game_registration.h"

namespace kestrune {

// "/a/prefs.sqlite3" gives "/a", a bare file name gives "." and "/prefs.sqlite3" gives "/", where
// a plain cut at the slash would leave an empty string.
static std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Returns null with the reason in error when the folder can't be resolved or its content can't be
// loaded. The result is const, so one loaded set can be shared between worlds.
std::shared_ptr<const Content> LoadGameContent(const AppOptions& options, std::string& error) {
    std::string dir;
    if (!ResolveDataDir(options.dataDir, dir, error)) return nullptr;
    auto content = std::make_shared<Content>();
    if (!LoadGameContent(dir, *content, error)) return nullptr;
    return content;
}

std::unique_ptr<World> MakeGameWorld(const AppOptions& options, std::shared_ptr<const Content> content, bool headless,
                                     StoreUse store) {
    PrefsClaim claim;
    std::string note;
    // A path given by the user wins over the store argument. With neither, the claim stays empty
    // and the World keeps its in-memory preferences.
    if (!options.prefsPath.empty()) {
        claim = PrefsClaim::Exactly(options.prefsPath, note);
    } else if (store == StoreUse::Player) {
        claim = PrefsClaim::FirstFree(UserDataDir() + "/prefs.sqlite3", note);
    }
    WorldSettings settings;
    settings.seed = 1;
    // Starts on in-memory preferences because opening the real store needs this World's log.
    auto world = std::make_unique<World>(Prefs::InMemory(), settings);
    // The log file opens first, so what opening the store reports (a file moved aside) lands in it.
    // A second profile keeps a log of its own.
    if (!headless && !claim.Path().empty()) {
        std::string name =
            claim.Profile() > 1 ? "/kestrune-" + std::to_string(claim.Profile()) + ".log" : "/kestrune.log";
        world->log.OpenFile(FolderOf(claim.Path()) + name);
    }
    if (!note.empty()) world->log.Info(note);
    if (!claim.Path().empty()) {
        // The claim is moved away here, so its path and profile must be read before this line.
        world->prefs = Prefs::Open(std::move(claim), world->log);
        world->prefs.AttachLog(world->log);
    }
    world->network().settings.serverAddress = options.server;
    world->network().settings.embeddedRelay = LoopbackRelayFactory();
    TemplateOptions templates;
    templates.visualModel = !headless;
    RegisterGame(*world, std::move(content), templates);
    return world;
}

}  // namespace kestrune
