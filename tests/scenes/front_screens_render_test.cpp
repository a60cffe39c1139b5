// The character select and ladder screens in a real window (Xvfb and Mesa's software OpenGL, as
// the other render tests): the portraits and stage pictures are rendered from the game's own
// models and stages, and the screens draw them and their 3D models — hiding one changes the
// pixels where it stood.
#include <dlfcn.h>
#include <link.h>

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "frontend/character_select.h"
#include "match/ready_game.h"
#include "platform/game_object.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/sdl/frame_renderer.h"
#include "platform/sdl/game_window.h"
#include "platform/sdl/virtual_display.h"
#include "platform/world.h"
#include "scenes/game_registration.h"
#include "scenes/portrait_gallery.h"
#include "state/pref_keys.h"
#include "support/shipped_content.h"

// What SDL's D-Bus session and Mesa keep for the life of the process is not ours.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this hook by its exact name and C linkage, so neither may change. It
    // returns one "leak:" pattern per line, matched as a substring against the frames of a leak.
    // The two adjacent literals join, making the last pattern "leak:libX11.so".
    return "leak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libLLVM\nleak:libSDL2-2.0.so\nleak:libX11."
           "so\n";
}

namespace kestrune::test {
namespace {

constexpr int kWidth = 640, kHeight = 360;  // a third of the 1920 x 1080 reference canvas

// Members are destroyed in reverse order, so the window closes before the display it was opened
// on. If either cannot be had, window stays null and error holds the reason, which SetUp reports.
struct Screen {
    VirtualDisplay display;
    std::unique_ptr<GameWindow> window;
    std::string error;
    Screen() {
        // The last argument 0 keeps a value already set in the environment. Both variables have to
        // be in place before the window is opened, since the libraries read them on their own
        // start.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!display.Ensure(1024, 768, error)) return;
        WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.vsync = false;
        window = GameWindow::Open(options, error);
        // Mesa unloads its driver with the last context; keeping it loaded keeps its own memory reachable.
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void*) {
                // The name can be null, and is usually empty for the main program, so it is made a
                // string before the search.
                std::string name = info->dlpi_name ? info->dlpi_name : "";
                // RTLD_NOLOAD touches only a library that is already loaded, and RTLD_NODELETE
                // marks it to stay. The handle is not needed afterwards.
                if (name.find("_dri.so") != std::string::npos)
                    dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                // Zero tells dl_iterate_phdr to go on to the next library; another value would end
                // the walk.
                return 0;
            },
            nullptr);
    }
};

Screen& SharedScreen() {
    // Built on the first call and kept until the process ends, so the tests share one display and
    // window.
    static Screen screen;
    return screen;
}

struct Frame {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // Mean absolute difference per channel over the square of `half` pixels around a point given
    // in reference pixels from the canvas centre (y up).
    double DifferenceAround(const Frame& other, float refX, float refY, int half = 12) const {
        // Maps reference pixels to frame pixels and turns y downwards. In a 640 x 360 frame the
        // point (-74, 144) becomes x = 886 / 1920 * 640, about 295, and y = 396 / 1080 * 360 =
        // 132. The square around it must lie inside the frame, and both frames must have the same
        // size.
        const int cx = int(std::lround((960 + refX) / 1920 * float(w))),
                  cy = int(std::lround((540 - refY) / 1080 * float(h)));
        double sum = 0;
        int n = 0;
        for (int y = cy - half; y <= cy + half; ++y)
            for (int x = cx - half; x <= cx + half; ++x)
                for (int k = 0; k < 3; ++k, ++n) {
                    // Rows of four bytes per pixel; k runs over red, green and blue, so alpha does
                    // not count. With half = 12 the mean is taken over 25 * 25 * 3 = 1875 values.
                    const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(k);
                    sum += std::abs(int(rgba[i]) - int(other.rgba[i]));
                }
        return sum / n;
    }
};

double PictureDifference(const Picture& a, const Picture& b) {
    // Pictures of different size count as wholly different, 255 being the largest mean a byte
    // channel can reach.
    if (a.width != b.width || a.height != b.height) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        if (i % 4 != 3) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    // Divides by the colour bytes alone: a 2 x 2 picture has 16 bytes, of which 16 / 4 * 3 = 12
    // are summed.
    return sum / double(a.rgba.size() / 4 * 3);
}

class FrontScreensRender : public ::testing::Test {
protected:
    void SetUp() override {
        Screen& s = SharedScreen();
        ASSERT_TRUE(s.window) << s.error;
        ASSERT_TRUE(Shipped());
        // A borrowed pointer: the window belongs to the shared screen and outlives every test's
        // world.
        window = s.window.get();
        world = std::make_unique<World>(Prefs::InMemory(), WorldSettings{1, false});
        RegisterGame(*world, Shipped(), TemplateOptions{}, SharedSounds());
        // The world gets a pointer to the window's studio, so it must be gone before the window
        // is; TearDown sees to that after each test.
        world->graphics().studio = &window->studio();
        world->graphics().quality.vSyncCount = 0;
        world->prefs.SetFloat(pref::kBackgroundSoundVolume, 0);
        world->prefs.SetFloat(pref::kEffectSoundVolume, 0);
    }
    void TearDown() override { world.reset(); }

    // Advances the world by one frame before drawing, so two successive frames may differ a little
    // through animation alone. The comparisons therefore use thresholds, not equality.
    Frame Draw() {
        world->Step(1.0f / 60);
        window->PumpEvents(*world);
        window->Render(*world);
        Frame f;
        EXPECT_TRUE(window->ReadPixels(f.rgba, f.w, f.h));
        return f;
    }
    void Open(const char* scene) {
        World::Scope scope(*world);
        world->LoadSceneNow(scene);
        // 70 frames are about 1.17 s of game time.
        for (int i = 0; i < 70; ++i) world->Step(1.0f / 60);  // past the fade-in
    }

    std::unique_ptr<World> world;
    GameWindow* window = nullptr;
};

TEST_F(FrontScreensRender, PortraitsAndStagePicturesAreRenderedFromTheGamesOwnModelsAndStages) {
    world->prefs.SetString(pref::kModeGame, pref::kModeVersusComputer);
    Open("CharacterSelect");
    CharacterSelect& s = *world->FindObjectOfType<CharacterSelect>();
    const Content& content = *Shipped();
    for (int i = 0; i < 16; ++i) {
        const PicturePtr& p =
            s.listBackgroundButton[size_t(i)]->gameObject().GetChild(0)->GetComponent<Image>()->picture;
        ASSERT_TRUE(p && p->Valid()) << i;
        // The placeholder is asked for at the picture's own width, because a difference in size
        // would count as 255 and pass without comparing any pixels.
        EXPECT_GT(PictureDifference(*p, *PlaceholderPortrait(content.characters[size_t(i)], p->width)), 8) << i;
        if (i > 0) {
            const PicturePtr& before =
                s.listBackgroundButton[size_t(i - 1)]->gameObject().GetChild(0)->GetComponent<Image>()->picture;
            // Neighbours must differ too, which would fail if one rendered picture were handed to
            // several fighters.
            EXPECT_GT(PictureDifference(*p, *before), 4) << "portraits " << i - 1 << " and " << i;
        }
    }
    // Stops on unequal counts, since the loop uses one index for both lists.
    ASSERT_EQ(s.listSpriteStage.size(), content.stages.size());
    for (size_t j = 0; j < s.listSpriteStage.size(); ++j)
        EXPECT_GT(
            PictureDifference(*s.listSpriteStage[j], *PlaceholderStage(content.stages[j], s.listSpriteStage[j]->width,
                                                                       s.listSpriteStage[j]->height)),
            8)
            << j;
}

TEST_F(FrontScreensRender, TheSelectScreenDrawsItsPortraitsAndTheChosenModel) {
    world->prefs.SetString(pref::kModeGame, pref::kModeVersusComputer);
    world->prefs.SetInt(pref::kMainIDSkin, 0);
    Open("CharacterSelect");
    CharacterSelect& s = *world->FindObjectOfType<CharacterSelect>();
    const Frame shown = Draw();
    EXPECT_GT(window->lastFrame().meshesDrawn, 20);
    // Button 5 (second row, second column) without its portrait, and the local fighter's model gone.
    s.listBackgroundButton[5]->gameObject().GetChild(0)->GetComponent<Image>()->picture = nullptr;
    // Both things are hidden before a single second frame; they stand far enough apart to be
    // measured separately.
    s.listCharacter[0]->SetActive(false);
    const Frame hidden = Draw();
    EXPECT_GT(shown.DifferenceAround(hidden, -74, 70 + 74), 20) << "the portrait";
    EXPECT_GT(shown.DifferenceAround(hidden, -650, 40, 10), 20) << "the model";
    // The control measurement: a spot nobody touched must stay nearly the same, so a change of the
    // whole picture cannot pass for the hidden portrait or model.
    EXPECT_LT(shown.DifferenceAround(hidden, 0, -470, 10), 2) << "the confirm button did not change";
}

TEST_F(FrontScreensRender, TheLadderScreenDrawsBothPortraitsAndBothModels) {
    world->prefs.SetString(pref::kModeGame, pref::kModeArcade);
    world->prefs.SetInt(pref::kMainIDSkin, 3);
    // Every rung gets opponent 11, so whichever one the screen shows, listEnemy[11] is the model
    // to hide below.
    for (int n = 1; n <= 12; ++n) world->prefs.SetInt(pref::EnemyKey(n), 11);
    Open("ReadyGame");
    ReadyGame& r = *world->FindObjectOfType<ReadyGame>();
    const Frame shown = Draw();
    r.portrailPlayer->picture = nullptr;
    r.portrailEnemy->picture = nullptr;
    r.listPlayer[3]->SetActive(false);
    r.listEnemy[11]->SetActive(false);
    const Frame hidden = Draw();
    // 540 - 258 turns a distance from the top of the canvas into a height above its centre, 282.
    // In the 640 x 360 frame the square's middle is then about (63, 86).
    EXPECT_GT(shown.DifferenceAround(hidden, -770, 540 - 258), 20) << "the player's portrait";
    EXPECT_GT(shown.DifferenceAround(hidden, 770, 540 - 258), 20) << "the opponent's portrait";
    EXPECT_GT(shown.DifferenceAround(hidden, -474, 0, 10), 20) << "the player's model";
    EXPECT_GT(shown.DifferenceAround(hidden, 474, 0, 10), 20) << "the opponent's model";
}

}  // namespace
}  // namespace kestrune::test
