// Engine frame cost: a World with 200 objects (a few levels deep), 60 behaviours doing a little
// work each in Update / FixedUpdate / LateUpdate, and 3 running sequences, stepped at 1/60 s.
// The engine's own share of a 16.7 ms frame should stay negligible (goal: under 20 us a frame).
#include <chrono>
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "platform/reflect.h"
#include "platform/world.h"

using namespace kestrune;

namespace {

class Spinner : public Behaviour {
    KESTRUNE_COMPONENT(Spinner)
public:
    float angle = 0;
    int ticks = 0;
    void FixedUpdate() override { ++ticks; }
    void Update() override {
        angle += 90.0f * world().time.deltaTime;
        transform().localRotation = Quaternion::Euler(0, angle, 0);
    }
    void LateUpdate() override { (void)transform().position(); }
    Sequence Pulse() {
        for (;;) {
            transform().localScale = Vector3::One() * (1.0f + 0.1f * float(ticks % 2));
            co_await NextFrame{};
            co_await WaitSeconds{0.05f};
        }
    }
};

const TypeInfo& Spinner::StaticType() {
    static const TypeInfo t = DefineType<Spinner, Behaviour>("Spinner", {Field("angle", &Spinner::angle)});
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 200000;
    World world;
    world.log.SetEcho(false);
    std::vector<Spinner*> spinners;
    {
        World::BuildBatch batch(world);
        GameObject* parent = nullptr;
        for (int i = 0; i < 200; ++i) {
            // Chains of four, like a fighter's hierarchy.
            GameObject& o = world.CreateObject("object" + std::to_string(i), i % 4 ? parent : nullptr);
            parent = &o;
            if (i % 10 < 3) spinners.push_back(&o.AddComponent<Spinner>());
        }
    }
    world.Step(1.0f / 60);
    for (int i = 0; i < 3; ++i) spinners[size_t(i)]->StartCoroutine(spinners[size_t(i)]->Pulse());

    for (int i = 0; i < 1000; ++i) world.Step(1.0f / 60);  // warm-up
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) world.Step(1.0f / 60);
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();

    std::printf("objects 200, behaviours %zu, sequences 3, frames %d\n", spinners.size(), frames);
    std::printf("engine_frame: %.0f ns\n", ns / frames);
    std::printf("peak_memory: %ld KiB\n", bench::PeakResidentKiB());
    return 0;
}
