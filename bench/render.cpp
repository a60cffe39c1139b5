// Cost of a rendered frame at 1280 x 720 in a scene of fight size (two figures of 22 parts, a
// stage drawn as the game draws one: ground, floor, its props baked into one mesh and two lamps;
// a HUD of 40 elements) per graphics preset (all off; colour grading; + depth of field and 2x
// multisampling; all five effects and 2x), next to the floor no renderer goes below: an empty
// frame that only clears and presents. The cases take turns in blocks of frames and each reports
// the median of its blocks, so the ratios hold on a busy machine. Runs on a private Xvfb with
// Mesa's software OpenGL when no display is set.
// Usage: bench_render [FRAMES]   (frames per case, default 600)
#include <SDL.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/light.h"
#include "platform/mesh_builder.h"
#include "platform/mesh_renderer.h"
#include "platform/post_process_volume.h"
#include "platform/rect_transform.h"
#include "platform/sdl/frame_renderer.h"
#include "platform/sdl/game_window.h"
#include "platform/sdl/virtual_display.h"
#include "platform/text.h"
#include "platform/world.h"

using namespace kestrune;

namespace {

using Clock = std::chrono::steady_clock;

double CpuMs(int who) {
    rusage u{};
    if (getrusage(who, &u) != 0) return 0;
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
}
// CPU time of the whole process (every llvmpipe thread included), in milliseconds: steadier than
// the wall clock on a machine that is busy with other work.
double ProcessCpuMs() { return CpuMs(RUSAGE_SELF); }
// CPU time of this thread, the one that submits: with a software rasteriser it shades and bins
// the vertices, while the worker threads shade the pixels.
double MainThreadCpuMs() { return CpuMs(RUSAGE_THREAD); }

MeshRenderer& Part(World& w, GameObject* parent, const MeshPtr& mesh, Vector3 at, Color c) {
    GameObject& o = w.CreateObject("Part", parent);
    o.transform().localPosition = at;
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    r.mesh = mesh;
    r.material.baseColor = c;
    r.material.shininess = 0.4f;
    return r;
}

// 22 parts in a three-level hierarchy, as the fighter models are, tessellated as the game's part
// meshes are (content/part_mesh.cpp).
GameObject& Figure(World& w, float x, Color cloth) {
    GameObject& root = w.CreateObject("Figure");
    root.transform().localPosition = {x, 0.2f, 0};
    MeshPtr limb = MakeCapsule(0.07f, 0.42f, 12, 4), joint = MakeSphere(0.08f, 14, 10),
            box = MakeBox({0.3f, 0.25f, 0.2f});
    GameObject* hips = &Part(w, &root, box, {0, 0.95f, 0}, cloth).gameObject();
    GameObject* chest = &Part(w, hips, box, {0, 0.45f, 0}, cloth).gameObject();
    Part(w, chest, joint, {0, 0.32f, 0}, {0.9f, 0.75f, 0.6f, 1});
    Part(w, chest, MakeCone(0.12f, 0.15f, 14), {0, 0.45f, 0}, {0.9f, 0.7f, 0.2f, 1});
    Part(w, hips, MakeTorus(0.16f, 0.03f, 20, 8), {0, 0.07f, 0}, {0.9f, 0.7f, 0.2f, 1});
    for (float s : {-1.0f, 1.0f}) {
        Part(w, chest, joint, {0.25f * s, 0.08f, 0}, cloth);
        GameObject* arm = &Part(w, chest, limb, {0.27f * s, -0.1f, 0}, cloth).gameObject();
        GameObject* fore = &Part(w, arm, limb, {0, -0.32f, 0}, {0.9f, 0.75f, 0.6f, 1}).gameObject();
        Part(w, fore, joint, {0, -0.24f, 0}, {0.9f, 0.75f, 0.6f, 1});
        GameObject* thigh = &Part(w, hips, limb, {0.1f * s, -0.26f, 0}, cloth).gameObject();
        GameObject* shin = &Part(w, thigh, limb, {0, -0.42f, 0}, cloth).gameObject();
        Part(w, shin, MakeBox({0.1f, 0.07f, 0.22f}), {0, -0.27f, 0.05f}, {0.3f, 0.3f, 0.3f, 1});
        Part(w, hips, MakeCylinder(0.05f, 0.1f, 14), {0.1f * s, -0.05f, 0}, cloth);
    }
    Part(w, chest, MakeBox({0.03f, 0.08f, 0.8f}), {0.3f, -0.6f, 0.4f}, {0.85f, 0.88f, 0.92f, 1});
    return root;
}

void BuildFight(World& w) {
    GameObject& cam = w.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().localPosition = {0, 1.9f, -7.5f};
    cam.transform().SetLocalEulerAngles({8, 0, 0});
    cam.AddComponent<Camera>().fieldOfView = 55;
    GameObject& sun = w.CreateObject("Sun");
    sun.transform().SetLocalEulerAngles({48, -35, 0});
    sun.AddComponent<Light>();
    w.graphics().renderSettings.fog = true;

    // The stage as the game builds one: the ground and the floor apart (they receive shadows but
    // cast none), the 56 still props baked into one mesh in their colours, the two glowing lamps
    // on their own.
    Part(w, nullptr, MakePlane(80, 80, 4), {}, {0.36f, 0.42f, 0.33f, 1}).castShadows = false;
    Part(w, nullptr, MakeBox({16, 0.2f, 5}), {0, 0.1f, 0}, {0.58f, 0.52f, 0.46f, 1}).castShadows = false;
    MeshPtr pillar = MakeCylinder(0.3f, 3.2f, 20), cap = MakeBox({0.9f, 0.25f, 0.9f}), rock = MakeSphere(0.4f, 12, 8);
    std::vector<MeshPart> props;
    auto prop = [&](const MeshPtr& mesh, Vector3 at, Color c) {
        props.push_back({mesh, Matrix4::TRS(at, Quaternion::Identity(), Vector3::One()), c});
    };
    for (int i = 0; i < 14; ++i) {
        float x = -8.5f + float(i) * 1.3f;
        prop(pillar, {x, 1.8f, 3.2f}, {0.78f, 0.74f, 0.68f, 1});
        prop(cap, {x, 3.5f, 3.2f}, {0.5f, 0.3f, 0.25f, 1});
        prop(rock, {x + 0.4f, 0.3f, 5.5f}, {0.5f, 0.5f, 0.45f, 1});
        prop(cap, {x, 0.3f, -2.8f}, {0.45f, 0.28f, 0.22f, 1});
    }
    prop(MakeBox({18, 0.6f, 0.8f}), {0, 3.9f, 3.2f}, {0.45f, 0.28f, 0.22f, 1});
    prop(MakeTorus(1, 0.1f), {0, 4.6f, 3.2f}, {0.9f, 0.7f, 0.2f, 1});
    Part(w, nullptr, MergeMeshes(props, "props"), {}, Color::White());
    for (int i = 0; i < 2; ++i) {
        MeshRenderer& lamp = Part(w, nullptr, MakeSphere(0.35f), {i ? 7.0f : -7.0f, 1.3f, 1.8f}, {1, 0.9f, 0.6f, 1});
        lamp.material.emissive = {1.2f, 0.9f, 0.4f, 1};
        lamp.castShadows = false;
    }

    Figure(w, -2, {0.16f, 0.28f, 0.62f, 1});
    Figure(w, 2, {0.55f, 0.12f, 0.12f, 1});

    // The HUD: 40 elements (bars, marks, counters, labels, buttons).
    GameObject& canvas = w.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>().Stretch();
    auto element = [&](Vector2 anchor, Vector2 pos, Vector2 size) -> GameObject& {
        GameObject& o = w.CreateObject("Element", &canvas);
        RectTransform& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = anchor;
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        return o;
    };
    for (int side = 0; side < 2; ++side) {
        float s = side ? 1.0f : -1.0f;
        Vector2 top{side ? 1.0f : 0.0f, 1};
        for (int bar = 0; bar < 3; ++bar) {
            Image& img = element(top, {-s * 400, -60.0f - float(bar) * 40}, {700, 30}).AddComponent<Image>();
            img.color = {0.8f, 0.1f * float(bar), 0.1f, 1};
            img.useGradient = true;
            img.gradientTop = {1, 0.6f, 0.3f, 1};
            img.cornerRadius = 15;
            img.outlineWidth = 3;
            img.fillAmount = 0.7f;
        }
        for (int mark = 0; mark < 3; ++mark)
            element(top, {-s * (120.0f + float(mark) * 50), -190}, {40, 40}).AddComponent<Image>().cornerRadius = 20;
        Text& name = element(top, {-s * 300, -230}, {500, 60}).AddComponent<Text>();
        name.text = side ? "RIVAL" : "HERO";
        name.font = TextFont::Display;
        name.fontSize = 48;
        Text& combo = element({side ? 1.0f : 0.0f, 0.5f}, {-s * 200, 0}, {300, 120}).AddComponent<Text>();
        combo.text = "12 HITS";
        combo.font = TextFont::Display;
        combo.fontSize = 90;
        for (int b = 0; b < 5; ++b) {
            GameObject& button = element({side ? 1.0f : 0.0f, 0}, {-s * (150.0f + float(b) * 150), 150}, {130, 130});
            Image& face = button.AddComponent<Image>();
            face.cornerRadius = 65;
            face.color = {1, 1, 1, 0.4f};
            face.outlineWidth = 4;
            Text& t = element({side ? 1.0f : 0.0f, 0}, {-s * (150.0f + float(b) * 150), 150}, {130, 130})
                          .AddComponent<Text>();
            t.text = std::to_string(b + 1);
            t.alignment = TextAnchor::MiddleCenter;
            t.fontSize = 50;
        }
    }
    Text& clock = element({0.5f, 1}, {0, -80}, {300, 120}).AddComponent<Text>();
    clock.text = "99";
    clock.font = TextFont::Display;
    clock.fontSize = 110;
    clock.alignment = TextAnchor::MiddleCenter;
    Text& banner = element({0.5f, 0.5f}, {0, 100}, {1200, 200}).AddComponent<Text>();
    banner.text = "FIGHT!!!";
    banner.font = TextFont::Display;
    banner.fontStyle = FontStyle::Bold;
    banner.fontSize = 180;
    banner.alignment = TextAnchor::MiddleCenter;
}

struct Result {
    std::string name;
    double msPerFrame = 0;
    double cpuMsPerFrame = 0, mainCpuMsPerFrame = 0;
    double gpuMs = 0;
    int meshes = 0, postPasses = 0, uiItems = 0;
};

struct Case {
    std::string name;
    std::unique_ptr<World> world;
    std::vector<double> blockMs, blockCpuMs, blockMainMs;  // per frame, one entry per block
    double gpuSum = 0;
    int gpuCount = 0;
};

void Frame(GameWindow& window, World& world) {
    window.PumpEvents(world);
    world.Step(1.0f / 60);
    window.Render(world);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One block of frames of a case: its wall and process CPU time per frame.
void RunBlock(GameWindow& window, Case& c, int frames) {
    Clock::time_point start = Clock::now();
    double cpuStart = ProcessCpuMs(), mainStart = MainThreadCpuMs();
    for (int i = 0; i < frames; ++i) {
        Frame(window, *c.world);
        FrameTiming t[1];
        c.world->graphics().CaptureFrameTimings();
        // Timings arrive two frames late: the first two of a block belong to the case before.
        if (i >= 2 && c.world->graphics().GetLatestTimings(1, t) == 1) {
            c.gpuSum += t[0].gpuFrameTime;
            ++c.gpuCount;
        }
    }
    c.blockMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames);
    c.blockCpuMs.push_back((ProcessCpuMs() - cpuStart) / frames);
    c.blockMainMs.push_back((MainThreadCpuMs() - mainStart) / frames);
}

// The cases take turns in blocks, so a burst of load from elsewhere on a shared machine falls on
// all of them alike, and each case's figure is the median of its blocks.
std::vector<Result> Run(GameWindow& window, std::vector<Case>& cases, int frames) {
    // Warm-up: shader variants compile and buffers are made on the first frames.
    for (Case& c : cases)
        for (int i = 0; i < 20; ++i) Frame(window, *c.world);
    const int blocks = std::max(1, std::min(frames / 10, 20));
    for (int b = 0; b < blocks; ++b)
        for (Case& c : cases) RunBlock(window, c, std::max(1, frames / blocks));
    std::vector<Result> results;
    for (Case& c : cases) {
        Result r;
        r.name = c.name;
        r.msPerFrame = Median(c.blockMs);
        r.cpuMsPerFrame = Median(c.blockCpuMs);
        r.mainCpuMsPerFrame = Median(c.blockMainMs);
        r.gpuMs = c.gpuCount ? c.gpuSum / c.gpuCount : 0;
        Frame(window, *c.world);
        r.meshes = window.lastFrame().meshesDrawn;
        r.postPasses = window.lastFrame().postPasses;
        r.uiItems = window.lastFrame().uiItems;
        results.push_back(r);
    }
    return results;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    if (frames <= 0) {
        std::fprintf(stderr, "usage: bench_render [FRAMES]\n");
        return 2;
    }
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    VirtualDisplay display;
    std::string error;
    if (!display.Ensure(1920, 1080, error)) {
        std::fprintf(stderr, "bench_render: no display: %s\n", error.c_str());
        return 1;
    }
    WindowOptions options;
    options.vsync = false;
    std::unique_ptr<GameWindow> window = GameWindow::Open(options, error);
    if (!window) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return 1;
    }

    std::vector<Case> cases;
    cases.push_back({"empty frame", std::make_unique<World>(Prefs::InMemory(), WorldSettings{1, false})});
    cases.back().world->graphics().quality.vSyncCount = 0;
    struct Preset {
        const char* name;
        bool ao, bloom, vignette, grading, dof;
        int samples;
    };
    const Preset presets[] = {
        {"all off", false, false, false, false, false, 0},
        {"colour grading", false, false, false, true, false, 0},
        {"+ depth of field, 2x", false, false, false, true, true, 2},
        {"all five, 2x", true, true, true, true, true, 2},
    };
    for (const Preset& p : presets) {
        cases.push_back({p.name, std::make_unique<World>(Prefs::InMemory(), WorldSettings{1, false})});
        World& world = *cases.back().world;
        world.graphics().quality.vSyncCount = 0;
        BuildFight(world);
        PostProcessProfilePtr profile = world.graphics().CreateProfile("stage");
        profile->ambientOcclusion.active = p.ao;
        profile->bloom.active = p.bloom;
        profile->vignette.active = p.vignette;
        profile->colorGrading.active = p.grading;
        profile->colorGrading.contrast = 1.1f;
        profile->depthOfField.active = p.dof;
        profile->depthOfField.focusDistance = 7.5f;
        world.CreateObject("Volume").AddComponent<PostProcessVolume>().profile = profile;
        world.graphics().quality.antiAliasing = p.samples;
    }
    std::vector<Result> results = Run(*window, cases, frames);

    const double empty = results[0].msPerFrame, off = results[1].msPerFrame;
    std::printf("%d frames of %d x %d per case (%s)\n", frames, window->drawableWidth(), window->drawableHeight(),
                display.started() ? "private Xvfb" : "DISPLAY");
    std::printf("%-24s %10s %10s %10s %10s %7s %7s %5s %8s %8s\n", "case", "ms/frame", "gpu ms", "cpu ms", "main cpu",
                "meshes", "passes", "ui", "x empty", "x off");
    for (const Result& r : results)
        std::printf("%-24s %10.2f %10.2f %10.2f %10.2f %7d %7d %5d %8.2f %8.2f\n", r.name.c_str(), r.msPerFrame,
                    r.gpuMs, r.cpuMsPerFrame, r.mainCpuMsPerFrame, r.meshes, r.postPasses, r.uiItems,
                    r.msPerFrame / empty, r.msPerFrame / off);
    const char* keys[] = {"empty_frame", "all_off", "colour_grading", "dof_2x", "all_five_2x"};
    for (size_t i = 0; i < results.size(); ++i)
        std::printf("%s_ms_per_frame: %.3f ms\n", keys[i], results[i].msPerFrame);
    std::printf("all_off_vs_empty: %.2f x\n", off / empty);
    for (size_t i = 2; i < results.size(); ++i)
        std::printf("%s_vs_all_off: %.2f x\n", keys[i], results[i].msPerFrame / off);
    return 0;
}
