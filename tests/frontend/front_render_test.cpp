// The main menu and the settings panel really draw: in a window on a virtual display (Xvfb with
// Mesa's software OpenGL, started here when DISPLAY is unset), the pictures are not blank and their
// text is inked where the layout puts it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "frontend/text_field.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/internal/event_system.h"
#include "platform/rect_transform.h"
#include "platform/sdl/game_window.h"
#include "platform/sdl/virtual_display.h"
#include "platform/world.h"
#include "state/settings_keys.h"
#include "support/shipped_content.h"

namespace kestrune::test {
namespace {

constexpr int kWidth = 480, kHeight = 270;

// Mesa unloads its driver with the last OpenGL context, and what it kept would then look like
// leaks without a name; keeping it loaded keeps them reachable.
void PinOpenGlDriver() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

struct Shot {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    // Pixels brighter than `level` on every channel inside a rectangle given in fractions of the
    // picture (from the top left).
    int BrightIn(float x0, float y0, float x1, float y1, int level) const {
        int n = 0;
        for (int y = int(y0 * float(height)); y < int(y1 * float(height)); ++y)
            for (int x = int(x0 * float(width)); x < int(x1 * float(width)); ++x) {
                const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                n += p[0] > level && p[1] > level && p[2] > level;
            }
        return n;
    }
    double Spread() const {  // standard deviation of the grey level: 0 for a blank picture
        double sum = 0, sq = 0;
        const size_t n = rgba.size() / 4;
        for (size_t i = 0; i < n; ++i) {
            double g = (rgba[i * 4] + rgba[i * 4 + 1] + rgba[i * 4 + 2]) / 3.0;
            sum += g;
            sq += g * g;
        }
        const double mean = sum / double(n);
        return std::sqrt(sq / double(n) - mean * mean);
    }
};

class FrontRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        display_ = new VirtualDisplay();
        if (!display_->Ensure(1024, 768, error_)) return;
        WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.vsync = false;
        window_ = GameWindow::Open(options, error_).release();
        PinOpenGlDriver();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
        delete display_;
        display_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(window_) << error_;
        world = ShippedGameWorld();
        ASSERT_TRUE(world);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            window_->PumpEvents(*world);
            world->Step(1.0f / 60);
            window_->Render(*world);
        }
    }
    Shot Take() {
        Shot s;
        EXPECT_TRUE(window_->ReadPixels(s.rgba, s.width, s.height));
        return s;
    }

    std::unique_ptr<World> world;
    static inline VirtualDisplay* display_ = nullptr;
    static inline GameWindow* window_ = nullptr;
    static inline std::string error_;
};

TEST_F(FrontRender, TheMenuAndItsSettingsDrawWithTheirText) {
    World::Scope scope(*world);
    world->LoadSceneNow("Menu");
    Frames(70);  // past the fade-in
    Shot menu = Take();
    ASSERT_EQ(menu.width, kWidth);
    EXPECT_GT(menu.Spread(), 10) << "the menu is not one flat colour";
    // The title, top left, and the mode buttons' labels on the right are white ink.
    EXPECT_GT(menu.BrightIn(0.02f, 0.04f, 0.30f, 0.16f, 230), 40) << "title";
    EXPECT_GT(menu.BrightIn(0.60f, 0.20f, 0.94f, 0.70f, 230), 40) << "mode buttons";

    world->Find("ButtonSetting")->GetComponent<Button>()->Click();
    Frames(2);
    Shot settings = Take();
    EXPECT_GT(settings.Spread(), 10);
    // The panel's window covers the middle in its dark colour, with its title and labels inked.
    EXPECT_GT(settings.BrightIn(0.40f, 0.05f, 0.60f, 0.15f, 230), 20) << "SETTINGS title";
    EXPECT_GT(settings.BrightIn(0.06f, 0.40f, 0.30f, 0.70f, 150), 10) << "effect labels";
    EXPECT_LT(settings.BrightIn(0.60f, 0.20f, 0.94f, 0.70f, 230), menu.BrightIn(0.60f, 0.20f, 0.94f, 0.70f, 230))
        << "the mode buttons are behind the panel";
}

TEST_F(FrontRender, ALongKeyNameStaysInsideItsKeyButton) {
    World::Scope scope(*world);
    world->prefs.SetString(pref::KeyBindingKey("Combo1"), "RightControl");
    world->LoadSceneNow("Menu");
    Frames(70);
    world->Find("ButtonSetting")->GetComponent<Button>()->Click();
    Frames(1);
    world->Find("Tab2")->GetComponent<Button>()->Click();
    Frames(2);
    GameObject* key = world->Find("KeyCombo1");
    ASSERT_TRUE(key && key->activeInHierarchy());
    const Rect r = world->events().ScreenRect(*key->GetComponent<RectTransform>());
    Shot shot = Take();
    auto bright = [&shot](float x0, float x1, float y0, float y1) {
        int n = 0;
        for (int y = std::max(0, int(y0)); y < std::min(shot.height, int(y1)); ++y)
            for (int x = std::max(0, int(x0)); x < std::min(shot.width, int(x1)); ++x) {
                const uint8_t* p = &shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4];
                n += p[0] > 180 && p[1] > 180 && p[2] > 180;
            }
        return n;
    };
    const float top = r.y + r.height * 0.25f, bottom = r.y + r.height * 0.75f;
    EXPECT_GT(bright(r.x + 2, r.x + r.width - 2, top, bottom), 0) << "the key's name is drawn";
    // Left of the button, up to where the action's own label ends, only the window's dark colour.
    EXPECT_EQ(bright(r.x - r.width * 0.3f, r.x - 1, top, bottom), 0) << "the key's name spills out of its button";
}

TEST_F(FrontRender, TheLongestNameStaysInsideTheNameField) {
    World::Scope scope(*world);
    world->prefs.SetString(pref::kPlayerName, std::string(TextField::kMaxLength, 'W'));
    world->LoadSceneNow("Menu");
    Frames(70);
    world->Find("ButtonEnterName")->GetComponent<Button>()->Click();
    Frames(2);
    GameObject* field = world->Find("NameField");
    ASSERT_TRUE(field && field->activeInHierarchy());
    const Rect r = world->events().ScreenRect(*field->GetComponent<RectTransform>());
    Shot shot = Take();
    const int top = int(r.y + r.height * 0.2f), bottom = int(r.y + r.height * 0.8f);
    auto bright = [&](float x0, float x1) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = std::max(0, int(x0)); x < std::min(shot.width, int(x1)); ++x) {
                const uint8_t* p = &shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4];
                n += p[0] > 180 && p[1] > 180 && p[2] > 180;
            }
        return n;
    };
    EXPECT_GT(bright(r.x + 2, r.x + r.width - 2), 0) << "the name is drawn";
    // Either side of the field, inside the panel's window, only the window's dark colour.
    EXPECT_EQ(bright(r.x - r.width * 0.15f, r.x - 1) + bright(r.x + r.width + 1, r.x + r.width * 1.15f), 0)
        << "the name spills out of its field";
}

TEST_F(FrontRender, TheRenderScaleReadoutReadsOverTheMenusTitle) {
    World::Scope scope(*world);
    world->LoadSceneNow("Menu");
    Frames(70);
    GameObject* readout = world->Find("ResolutionReadout");
    ASSERT_NE(readout, nullptr);
    const Rect r = world->events().ScreenRect(*readout->GetComponent<RectTransform>());
    auto white = [&r](const Shot& shot) {  // the title's white; the readout's letters are yellow
        int n = 0;
        for (int y = std::max(0, int(r.y)); y < std::min(shot.height, int(r.y + r.height * 0.6f)); ++y)
            for (int x = std::max(0, int(r.x)); x < std::min(shot.width, int(r.x + r.width * 0.5f)); ++x) {
                const uint8_t* p = &shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4];
                n += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        return n;
    };
    const int titleAlone = white(Take());
    ASSERT_GT(titleAlone, 40) << "the title lies under the readout's place";
    world->input.QueueKey(KeyCode::F3, true);
    Frames(1);
    world->input.QueueKey(KeyCode::F3, false);
    Frames(2);
    EXPECT_LT(white(Take()), titleAlone / 4) << "the title runs through the readout's letters";
}

}  // namespace
}  // namespace kestrune::test
