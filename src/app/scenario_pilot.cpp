// The scenario runner's pilot command.
#include "app/scenario_pilot.h"

#include <charconv>
#include <memory>

#include "ai/local_pilot.h"
#include "platform/internal/scenario_runner.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Adds a scenario command that switches a computer pilot on and off, and a hook that lets it act
// before each frame. The command and the hook share one slot, and an empty slot means no pilot.
constexpr int kDefaultLevel = 3;
// The pilot draws from its own stream, so what it does depends on the file, not on the World's draws.
constexpr uint64_t kPilotSeed = 0x9e3779b97f4a7c15ull;

}  // namespace

void AddPilotCommand(ScenarioRunner& runner) {
    // The shared pointer gives both lambdas the same slot and keeps it alive after this function
    // returns.
    auto pilot = std::make_shared<std::unique_ptr<LocalPilot>>();
    runner.AddCommand("pilot", [pilot](const std::vector<std::string>& w, std::string& error) {
        World* world = World::Current();
        if (w.size() == 2 && w[1] == "off") {
            if (*pilot && world) (*pilot)->LetGo(*world);
            pilot->reset();
            return true;
        }
        if ((w.size() == 2 || w.size() == 3) && w[1] == "on") {
            int level = kDefaultLevel;
            if (w.size() == 3) {
                auto [end, ec] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), level);
                if (ec != std::errc() || end != w[2].data() + w[2].size() || level < 1 || level > 5) {
                    error = "pilot on takes a level from 1 to 5, not \"" + w[2] + "\"";
                    return false;
                }
            }
            // The old pilot lets go of the controls before it is replaced, so none of its input
            // stays held. A refused level returns earlier and leaves it playing.
            if (*pilot && world) (*pilot)->LetGo(*world);
            *pilot = std::make_unique<LocalPilot>(level, kPilotSeed + uint64_t(level));
            return true;
        }
        error = "usage: pilot on [LEVEL] | pilot off";
        return false;
    });
    runner.beforeFrame = [pilot](World& world) {
        if (*pilot) (*pilot)->BeforeFrame(world);
    };
}

}  // namespace kestrune
