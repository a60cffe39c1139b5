// Content cost: loading and validating the whole data folder, and building the two fighters a
// round instantiates (with and without their procedural models, the simulation runs without) plus
// the stage. Goals: content loads in well under a second at start-up; a headless fighter pair
// builds in under 0.5 ms, so a simulated round spends its time fighting.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench_support.h"
#include "content/content_loader.h"
#include "platform/world.h"
#include "scenes/content_templates.h"
#include "scenes/game_content.h"

using namespace kestrune;

namespace {

double Millis(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Microseconds to build Player<i> and Enemy<j> (and destroy them) in `world`, averaged.
double PairMicros(World& world, int rounds) {
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        GameObject* a = world.Instantiate("Player" + std::to_string(r % 16));
        GameObject* b = world.Instantiate("Enemy" + std::to_string((r * 7 + 3) % 16));
        world.Destroy(a);
        world.Destroy(b);
        world.Step(1.0f / 60);  // destruction happens at the end of a frame
    }
    return Millis(start) * 1000.0 / rounds;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir, error;
    if (!ResolveDataDir(argc > 1 ? argv[1] : "", dir, error)) {
        std::fprintf(stderr, "bench_content_templates: %s\n", error.c_str());
        return 1;
    }
    const int loads = 5, rounds = 400;
    auto content = std::make_shared<Content>();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < loads; ++i) {
        if (!LoadGameContent(dir, *content, error)) {
            std::fprintf(stderr, "bench_content_templates: %s\n", error.c_str());
            return 1;
        }
    }
    double loadMs = Millis(start) / loads;

    World headless;
    headless.log.SetEcho(false);
    RegisterContentTemplates(headless, content, {}, TemplateOptions{false});
    PairMicros(headless, 20);  // warm-up
    double headlessUs = PairMicros(headless, rounds);

    World visual;
    visual.log.SetEcho(false);
    RegisterContentTemplates(visual, content, {}, TemplateOptions{true});
    PairMicros(visual, 40);  // warm-up: fills the mesh cache for every character
    double visualUs = PairMicros(visual, rounds);

    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 7 * 20; ++i) visual.Destroy(visual.Instantiate("Stage" + std::to_string(i % 7)));
    visual.Step(1.0f / 60);
    double stageUs = Millis(start) * 1000.0 / (7 * 20);

    std::printf("data %s: %zu characters, %zu stages; %d loads, %d fighter pairs per World\n", dir.c_str(),
                content->characters.size(), content->stages.size(), loads, rounds);
    std::printf("content_load: %.1f ms\n", loadMs);
    std::printf("fighter_pair_headless: %.0f us\n", headlessUs);
    std::printf("fighter_pair_with_models: %.0f us\n", visualUs);
    std::printf("stage_build: %.0f us\n", stageUs);
    std::printf("peak_memory: %ld KiB\n", bench::PeakResidentKiB());
    return 0;
}
