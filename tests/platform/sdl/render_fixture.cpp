// The render test fixture.
#include "render_fixture.h"

#include <dlfcn.h>
#include <link.h>

#include <cmath>
#include <cstdlib>

#include "platform/graphics.h"
#include "platform/sdl/virtual_display.h"

namespace kestrune::test {

namespace {

// One display and one window for the whole test process (each test brings its own World): the
// window goes first when the process ends, then the server.
// Mesa unloads its driver with the last OpenGL context; what the driver keeps for the life of the
// process would then look like leaks without a name. Keeping it loaded keeps them reachable.
void PinOpenGlDriver() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

struct Shared {
    VirtualDisplay display;
    std::unique_ptr<GameWindow> window;
    std::string error;

    Shared() {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // render tests need no sound card
        if (!display.Ensure(1024, 768, error)) {
            error = "no display: " + error;
            return;
        }
        WindowOptions options;
        options.width = RenderTest::kWidth;
        options.height = RenderTest::kHeight;
        options.vsync = false;
        window = GameWindow::Open(options, error);
        PinOpenGlDriver();
    }
    ~Shared() { window.reset(); }
};

Shared& SharedWindow() {
    static Shared shared;
    return shared;
}

}  // namespace

double Pixels::DifferenceFrom(const Pixels& other) const {
    if (other.width != width || other.height != height || rgba.empty()) return 255;
    double sum = 0;
    for (size_t i = 0; i < rgba.size(); ++i)
        if (i % 4 != 3) sum += std::abs(int(rgba[i]) - int(other.rgba[i]));
    return sum / double(rgba.size() / 4 * 3);
}

void RenderTest::SetUp() {
    Shared& shared = SharedWindow();
    ASSERT_TRUE(shared.window) << shared.error;
    window = shared.window.get();
    world = std::make_unique<World>(Prefs::InMemory(), WorldSettings{1, false});
    world->graphics().quality.vSyncCount = 0;
}

void RenderTest::TearDown() { world.reset(); }

Camera& RenderTest::AddCamera(bool main) {
    GameObject& o = world->CreateObject("Camera");
    if (main) o.tag = "MainCamera";
    o.transform().localPosition = {0, 0, -3};
    Camera& c = o.AddComponent<Camera>();
    c.clearFlags = CameraClearFlags::SolidColor;
    c.backgroundColor = Color::Black();
    return c;
}

Pixels RenderTest::Render() {
    Pixels p;
    world->Step(1.0f / 60);
    window->PumpEvents(*world);
    window->Render(*world);
    EXPECT_TRUE(window->ReadPixels(p.rgba, p.width, p.height));
    return p;
}

void RenderTest::ExpectColour(const uint8_t* px, Color c, int tolerance, const char* where) {
    const int want[3] = {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(int(px[k]), want[k], tolerance) << where << " channel " << k;
}

}  // namespace kestrune::test
