// The windowed game loop.
#include <SDL.h>

#include <iostream>

#include "platform/graphics.h"
#include "platform/sdl/game_window.h"
#include "platform/world.h"

namespace kestrune {

// Opens the window, then repeats input, simulation, drawing and pacing until the window closes or
// the game asks to quit. The world borrows the window's studio for the length of the loop. Returns
// 2 if no window could be opened, otherwise 0.
int RunWindow(World& world, const WindowOptions& options) {
    std::string error;
    std::unique_ptr<GameWindow> window = GameWindow::Open(options, error);
    if (!window) {
        std::cerr << "kestrune: " << error << "\n"
                  << "kestrune: without a display, play headless with `kestrune simulate` or run a scenario with "
                     "`kestrune scenario FILE`\n";
        return 2;
    }
    world.graphics().quality.vSyncCount = options.vsync ? 1 : 0;
    world.graphics().display.fullscreen = options.fullscreen;
    world.graphics().studio = &window->studio();
    const double frequency = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (window->PumpEvents(world)) {
        Uint64 frameStart = SDL_GetPerformanceCounter();
        world.Step(float(double(frameStart - last) / frequency));
        // Steps are timed from frame start to frame start, so drawing and the pacing wait count in
        // the next one.
        last = frameStart;
        if (world.quitRequested()) break;
        window->Render(world);
        // Pacing to the frame rate the game asked for: sleep most of the rest, spin the last bit.
        int target =
            DisplaySettings::PacedRate(world.graphics().quality.targetFrameRate, world.graphics().display.frameRateCap);
        if (target > 0) {
            const double frameSeconds = 1.0 / target;
            for (;;) {
                double elapsed = double(SDL_GetPerformanceCounter() - frameStart) / frequency;
                double left = frameSeconds - elapsed;
                if (left <= 0) break;
                // At 60 frames a second, 5 ms of work leaves 11.7 ms: the delay is cut to 10 ms
                // and the last 1.7 ms or so are spun, since a sleep may overrun.
                if (left > 0.002) SDL_Delay(Uint32((left - 0.001) * 1000));
            }
        }
    }
    world.graphics().studio = nullptr;  // the window and its context go with this call
    return 0;
}

}  // namespace kestrune
