// The window, its OpenGL context and the per-frame work around the renderer.
#include "platform/sdl/game_window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "platform/graphics.h"
#include "platform/sdl/audio_device.h"
#include "platform/sdl/frame_renderer.h"
#include "platform/sdl/frame_timer.h"
#include "platform/sdl/input_device.h"
#include "platform/sdl/log_relay.h"
#include "platform/sdl/offscreen_studio.h"
#include "platform/sdl/png_file.h"
#include "platform/world.h"

namespace kestrune {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The leak check runs after the window has closed its display, which unloads the GL driver, so
// what the driver still held looks lost. Kept loaded to the end, its allocations stay its own.
void KeepGraphicsDriverLoaded() {
    std::vector<std::string> drivers;
    // The walk only gathers names; dlopen waits until it is over, because the loader is still
    // going through its own list during the callback.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium")))
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            // Zero keeps the walk going, so every matching library is collected, not just the
            // first.
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD opens nothing new, it just finds the library already in memory. RTLD_NODELETE
    // then pins it there, so the handle need not be kept.
    for (const std::string& d : drivers) dlopen(d.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void KeepGraphicsDriverLoaded() {}
#endif

}  // namespace

// Owns everything the window needs. The log is declared first and is handed to the renderer,
// studio, input and audio, so it outlives them all.
struct GameWindow::Parts {
    LogRelay log;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Set once SDL_InitSubSystem has succeeded, so the destructor balances exactly that one call.
    bool videoStarted = false;
    std::unique_ptr<FrameRenderer> renderer;
    std::unique_ptr<OffscreenStudio> studio;
    std::unique_ptr<FrameTimer> timer;
    std::unique_ptr<InputDevice> input;
    std::unique_ptr<AudioDevice> audio;

    // Also cleans up after an Open that stopped halfway: parts not yet made are null and are
    // passed over.
    ~Parts() {
        // GL objects go while their context is still current.
        renderer.reset();
        studio.reset();
        timer.reset();
        input.reset();
        audio.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }
};

GameWindow::GameWindow() : parts_(std::make_unique<Parts>()) {}
// Defined here, where Parts is complete; unique_ptr cannot delete a type that is only declared, as
// it is in the header.
GameWindow::~GameWindow() = default;

// Builds the parts in order of dependence: SDL, window, context, then the objects that make GL
// calls. Each early return drops `w`, whose Parts undoes what was made so far. `error` is filled
// before that, while SDL's message is still the one for this failure.
std::unique_ptr<GameWindow> GameWindow::Open(const WindowOptions& options, std::string& error) {
    // Plain new, since make_unique cannot reach the private constructor.
    std::unique_ptr<GameWindow> w(new GameWindow());
    Parts& p = *w->parts_;
    w->options_ = options;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("no display (") + SDL_GetError() + ")";
        return nullptr;
    }
    p.videoStarted = true;
    // Without a display SDL falls back to drivers that draw nowhere: the game would run unseen. Only
    // a driver asked for by name (SDL_VIDEODRIVER) is taken as meant.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !std::getenv("SDL_VIDEODRIVER")) {
        error =
            std::string("no display (SDL found only its invisible \"") + driver + "\" video driver; is DISPLAY set?)";
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);  // multisampling happens offscreen, switchable
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Zero or negative sizes fall back one by one: 0x900 opens as 1280x900.
    int width = options.width > 0 ? options.width : 1280, height = options.height > 0 ? options.height : 720;
    p.window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!p.window) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        return nullptr;
    }
    p.context = SDL_GL_CreateContext(p.window);
    if (!p.context) {
        error = std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")";
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(p.window, p.context) != 0) {
        error = std::string("cannot use the OpenGL context (") + SDL_GetError() + ")";
        return nullptr;
    }
    // Needs the context made above, since that is what loads the driver. It comes before the first
    // return that would close a window with a live context.
    KeepGraphicsDriverLoaded();
    // epoxy gives major * 10 + minor: a 2.1 driver returns 21, which fails the test and is printed
    // as 21 / 10 = "2" and 21 % 10 = "1".
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
    w->fullscreen_ = options.fullscreen;
    // From here on the parts may call GL, which needs the context made current above.
    p.renderer = std::make_unique<FrameRenderer>(p.log);
    if (!p.renderer->Init(error)) return nullptr;
    p.studio = std::make_unique<OffscreenStudio>(p.log);
    if (!p.studio->Init(error)) return nullptr;
    p.timer = std::make_unique<FrameTimer>();
    p.input = std::make_unique<InputDevice>(p.log);
    p.input->OpenControllers();
    p.audio = std::make_unique<AudioDevice>(p.log);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    p.log.Info(std::string("Window: OpenGL ") + (version ? version : "?") + " on " + (renderer ? renderer : "?") +
               ", up to " + std::to_string(p.renderer->maxSamples()) + "x multisampling");
    return w;
}

// Size in pixels, which on a high-DPI display can be larger than the window size SDL reports; 0
// when there is nothing to draw into.
int GameWindow::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(parts_->window, &w, &h);
    return w;
}

int GameWindow::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(parts_->window, &w, &h);
    return h;
}

// Open hands out a window only after the studio has been made, so the pointer is set for any
// caller.
PictureStudio& GameWindow::studio() { return *parts_->studio; }

const FrameStats& GameWindow::lastFrame() const { return parts_->renderer->stats(); }
int GameWindow::maxSamples() const { return parts_->renderer->maxSamples(); }

// Runs on each pump, so it acts on differences alone. Fullscreen is compared with the real mode,
// the size with the last size asked for.
void GameWindow::ApplyDisplay(DisplaySettings& display) {
    if (display.fullscreen != fullscreen_) {
        SetFullscreen(display.fullscreen);
        display.fullscreen = fullscreen_;  // a refusal shows as the old mode
    }
    // Comparing with the last request leaves the player's own resizing alone: if the game asked
    // for 1600x900 and the player drags to 1000x700, the unchanged request does nothing. A width
    // or height of 0 asks for no change.
    if (display.windowWidth > 0 && display.windowHeight > 0 &&
        (display.windowWidth != appliedWidth_ || display.windowHeight != appliedHeight_)) {
        appliedWidth_ = display.windowWidth;
        appliedHeight_ = display.windowHeight;
        SDL_SetWindowSize(parts_->window, display.windowWidth, display.windowHeight);
        SDL_SetWindowPosition(parts_->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        parts_->log.Info("Window: " + std::to_string(display.windowWidth) + "x" + std::to_string(display.windowHeight));
    }
}

// Changes `fullscreen_` only when SDL agrees, so callers can read the true mode from it
// afterwards.
void GameWindow::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(parts_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        parts_->log.Warning(std::string("Window: cannot change fullscreen (") + SDL_GetError() + ")");
        return;
    }
    fullscreen_ = on;
}

// Feeds all waiting events to the World's input, then applies the display settings. The pump that
// sees the close calls World::Quit; later pumps return false at the early check without calling it
// again.
bool GameWindow::PumpEvents(World& world) {
    Parts& p = *parts_;
    p.log.Use(&world.log);
    lastWorld_ = &world;
    // Marked before any event is handled, so the frame's CPU time includes this work.
    p.timer->MarkCpuStart();
    if (closed_) return false;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(p.window, &ww, &wh);
    int dw = drawableWidth(), dh = drawableHeight();
    // Pixels per window unit on each axis: a 1280-wide window with 2560 pixels gives 2. A zero
    // window size gives 1 and avoids the division.
    float sx = ww > 0 ? float(dw) / float(ww) : 1, sy = wh > 0 ? float(dh) / float(wh) : 1;
    SDL_Event e;
    // The breaks below leave the switch, not the loop, so the queue is emptied even after a close.
    while (SDL_PollEvent(&e)) {
        switch (p.input->Handle(e, world.input, sx, sy, ww, wh)) {
            case WindowAction::Close: closed_ = true; break;
            case WindowAction::ToggleFullscreen:
                SetFullscreen(!fullscreen_);
                // ApplyDisplay runs right after this loop; with the old value still in the
                // settings it would switch the mode straight back.
                world.graphics().display.fullscreen = fullscreen_;  // the settings show what F11 did
                break;
            case WindowAction::Screenshot: screenshotPending_ = true; break;
            case WindowAction::None: break;
        }
    }
    ApplyDisplay(world.graphics().display);
    // Asked for again, since a fullscreen toggle or ApplyDisplay may have changed the size read at
    // the top.
    world.input.SetScreenSize(drawableWidth(), drawableHeight());
    if (closed_) {
        world.Quit();
        return false;
    }
    return true;
}

// Draws and presents one frame. The order matters: timing closes before a screenshot redraws the
// scene, and the swap comes last because it leaves the back buffer undefined.
void GameWindow::Render(World& world) {
    Parts& p = *parts_;
    p.log.Use(&world.log);
    lastWorld_ = &world;
    Graphics& g = world.graphics();
    // Any positive count means an interval of 1, so a vSyncCount of 2 also waits for one refresh.
    int interval = g.quality.vSyncCount > 0 ? 1 : 0;
    if (interval != swapInterval_) {
        if (SDL_GL_SetSwapInterval(interval) != 0 && interval == 1)
            p.log.Warning(std::string("Window: no vertical sync (") + SDL_GetError() + ")");
        // Stored even after a failure, so the call and its warning are not repeated every frame.
        // The initial -2 matches neither 0 nor 1, which makes the first drawn or minimised frame
        // set it.
        swapInterval_ = interval;
    }
    int w = drawableWidth(), h = drawableHeight();
    world.input.SetScreenSize(w, h);
    if (w <= 0 || h <= 0) {  // minimised: nothing to draw into, but sound goes on
        p.audio->Sync(world.audio());
        // Drops the CPU mark set by PumpEvents. Left in place, it would make later marks be
        // ignored and count the minimised time as part of the next drawn frame.
        p.timer->SkipFrame();
        // No swap paces this path, so a short sleep keeps the loop from spinning.
        SDL_Delay(10);
        return;
    }
    p.timer->BeginGpu();
    p.renderer->Draw(world, 0, w, h);
    p.timer->EndFrame(g, g.widthScaleFactor(), g.heightScaleFactor());
    // The request outlives minimised frames, which return above, and is served by the next frame
    // that is drawn.
    if (screenshotPending_) {
        screenshotPending_ = false;
        TakeScreenshot();
    }
    p.audio->Sync(world.audio());
    SDL_GL_SwapWindow(p.window);
}

// Names the file by local time to the second, in the folder from the options or the working folder
// when none is set.
void GameWindow::TakeScreenshot() {
    Parts& p = *parts_;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h)) return;
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string dir = options_.screenshotDir.empty() ? "." : options_.screenshotDir;
    std::string path = dir + "/kestrune-" + stamp + ".png";
    std::string error;
    if (WritePng(path, rgba, w, h, error)) p.log.Info("Screenshot saved: " + path);
    else p.log.Error("Screenshot: " + error);
}

// Gives the last World's frame as tightly packed RGBA, top row first. It fails before any World
// has been pumped or drawn, when the window has no pixels, or on a GL error. `rgba` is changed
// only on success, but `width` and `height` may already be set.
bool GameWindow::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    Parts& p = *parts_;
    if (!lastWorld_) return false;
    p.log.Use(&lastWorld_->log);
    width = drawableWidth();
    height = drawableHeight();
    if (width <= 0 || height <= 0) return false;
    // The back buffer holds nothing defined after a swap: draw the frame again, then read it.
    p.renderer->Draw(*lastWorld_, 0, width, height);
    std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
    // Framebuffer 0 is the window itself, the target the frame was just drawn to.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Keeps rows free of padding, as the copy below expects. With an alignment of 8, a 3-pixel row
    // of 12 bytes would be spaced 16 apart.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL keeps an error until it is read, so one raised by the redraw also counts as a failure
    // here.
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(raw.size());
    const size_t row = size_t(width) * 4;
    // At height 720, output row 0 comes from raw row 719 and output row 719 from raw row 0.
    for (int y = 0; y < height; ++y)  // OpenGL's rows run from the bottom
        std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window has no transparency
    return true;
}

bool GameWindow::SaveScreenshot(const std::string& path, std::string& error) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h)) {
        error = "no frame to save (nothing rendered yet, or the pixels could not be read)";
        return false;
    }
    return WritePng(path, rgba, w, h, error);
}

}  // namespace kestrune
