// kestrune: the game. With no command it opens the window; `scenario` runs scenario files headless
// (or in a window); `simulate` plays computer-vs-computer matches headless.
#include <iostream>
#include <memory>

#include "app/app_options.h"
#include "app/game_world.h"
#include "app/simulate_command.h"
#include "platform/scenario_runner.h"
#include "platform/world.h"

using namespace kestrune;

namespace {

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
    int passed = 0, failed = 0;
    for (const std::string& file : files) {
        // Each file starts from a fresh phone: its own World, store and seed.
        std::string error;
        std::unique_ptr<World> world = MakeGameWorld(options, /*headless=*/true, error);
        if (!world) {
            std::cerr << "kestrune: " << error << "\n";
            return 2;
        }
        ScenarioRunner runner(*world, std::cout);
        runner.RunFile(file);
        passed += runner.passed();
        failed += runner.failed();
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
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
    if (options.command.empty()) {
        std::cout << AppUsage();
        return 0;
    }
    std::cerr << "kestrune: \"" << options.command << "\" is not available in this build yet\n";
    return 2;
}
