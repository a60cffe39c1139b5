// kestrune: the game. With no command it opens the window; `scenario` runs scenario files headless
// (or in a window); `simulate` plays computer-vs-computer matches headless.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>

#include "app/app_options.h"
#include "app/demo_scene.h"
#include "app/game_world.h"
#include "app/scenario_pilot.h"
#include "app/simulate_command.h"
#include "content/content.h"
#include "frontend/desktop_settings.h"
#include "frontend/menu.h"
#include "platform/graphics.h"
#include "platform/internal/scenario_runner.h"
#include "platform/open_url.h"
#include "platform/sdl/game_window.h"
#include "platform/world.h"
#include "state/pref_keys.h"
#include "state/settings_keys.h"

using namespace kestrune;

namespace {

WindowOptions WindowOptionsFrom(const AppOptions& options) {
    WindowOptions w;
    w.width = options.width;
    w.height = options.height;
    w.fullscreen = options.fullscreen;
    return w;
}

int RunScenarios(const AppOptions& options) {
    std::vector<std::string> files;
    for (const std::string& a : options.arguments) {
        if (!a.empty() && a[0] == '-') {
            std::cerr << "kestrune scenario: unknown option \"" << a << "\"\n";
            return 2;
        }
        files.push_back(a);
    }
    if (files.empty()) {
        std::cerr << "kestrune scenario: name at least one scenario file\n";
        return 2;
    }
    std::string error;
    std::shared_ptr<const Content> content = LoadGameContent(options, error);
    if (!content) {
        std::cerr << "kestrune: " << error << "\n";
        return 2;
    }
    if (options.realtime && !options.window) {
        std::cerr << "kestrune scenario: --realtime paces a window; add --window\n";
        return 2;
    }
    std::unique_ptr<GameWindow> window;
    if (options.window) {
        window = GameWindow::Open(WindowOptionsFrom(options), error);
        if (!window) {
            std::cerr << "kestrune scenario --window: " << error << "\n";
            return 2;
        }
    }
    int passed = 0, failed = 0;
    for (const std::string& file : files) {
        // Each file starts from a fresh phone: its own World, seed and in-memory store, unless
        // --prefs names a store for all of them.
        std::unique_ptr<World> world = MakeGameWorld(options, content, /*headless=*/!options.window, StoreUse::Fresh);
        ScenarioRunner runner(*world, std::cout);
        AddPilotCommand(runner);
        if (window) {
            world->graphics().studio = &window->studio();  // the window outlives every file's World
            // With --realtime each frame waits for its 1/60 s of the clock, so a recording of the
            // sound (SDL's disk audio driver) hears the game as it would be played.
            auto next = std::chrono::steady_clock::now();
            runner.afterFrame = [&, next](World& w) mutable {
                window->PumpEvents(w);
                window->Render(w);
                if (!options.realtime) return;
                next += std::chrono::microseconds(16667);
                std::this_thread::sleep_until(next);
            };
            runner.screenshot = [&](const std::string& path, std::string& why) {
                return window->SaveScreenshot(path, why);
            };
        }
        runner.RunFile(file);
        passed += runner.passed();
        failed += runner.failed();
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

// The game in a window, opening on the logo screen (or on the scene named by --scene).
int RunGame(const AppOptions& options) {
    std::string error;
    std::shared_ptr<const Content> content = LoadGameContent(options, error);
    if (!content) {
        std::cerr << "kestrune: " << error << "\n";
        return 2;
    }
    std::unique_ptr<World> world = MakeGameWorld(options, content, /*headless=*/false, StoreUse::Player);
    RegisterDemoScene(*world);
    std::string scene = options.scene.empty() ? "Logo" : options.scene;
    if (!world->scenes.Find(scene)) {
        std::cerr << "kestrune: no scene named \"" << scene << "\"\n";
        return 2;
    }
    // A developer opening a fight directly on a fresh store gets a playable one.
    if (!options.scene.empty() && world->prefs.GetString(pref::kModeGame).empty())
        world->prefs.SetString(pref::kModeGame, pref::kModeVersusComputer);
    if (!options.scene.empty() && world->prefs.GetInt(pref::kLevelAI) == 0) world->prefs.SetInt(pref::kLevelAI, 3);
    // ... and the main menu's first-start defaults, which would otherwise come later, over what the
    // scene wrote (a rating won or lost), and leave the fight silent until then.
    if (!options.scene.empty()) Menu::WriteFirstRunDefaults(*world);
    world->openUrl = OpenUrlWithXdgOpen;
    ApplyDesktopSettings(*world);
    // Loaded by the first frame of the window, once its offscreen renderer can draw the screens' pictures.
    world->LoadScene(scene);
    WindowOptions window = WindowOptionsFrom(options);
    window.fullscreen = window.fullscreen || StoredFullscreen(*world);
    int savedWidth = 0, savedHeight = 0;
    const std::string saved = world->prefs.GetString(pref::kWindowSize);
    if (!options.sizeGiven && std::sscanf(saved.c_str(), "%dx%d", &savedWidth, &savedHeight) == 2 &&
        savedWidth >= 320 && savedHeight >= 200 && savedWidth <= 7680 && savedHeight <= 4320) {
        window.width = savedWidth;
        window.height = savedHeight;
    }
    // A second copy on this machine plays on a profile of its own; the title tells the two apart.
    if (world->prefs.Profile() > 1) window.title += " (profile " + std::to_string(world->prefs.Profile()) + ")";
    return RunWindow(*world, window);
}

}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
    std::string error;
    if (!ParseAppOptions(argc, argv, options, error)) {
        std::cerr << "kestrune: " << error << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << AppUsage();
        return 0;
    }
    if (options.command == "scenario") return RunScenarios(options);
    if (options.command == "simulate") return RunSimulate(options);
    if (options.command.empty()) return RunGame(options);
    std::cerr << "kestrune: \"" << options.command << "\" is not available in this build yet\n";
    return 2;
}
