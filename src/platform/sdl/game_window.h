// The game's window: an SDL2 window with an OpenGL 3.3 core context (through libepoxy), the
// renderer that draws a World into it, the audio device that plays its sounds and the input
// devices that feed it. RunWindow is the game loop around it: pump events, step the World with
// the real frame time, render, pace to the target frame rate. Depends on SDL2, the renderer, the
// audio and input devices, and world.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrune {

class PictureStudio;
class World;

struct WindowOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "Kestrune";
    std::string screenshotDir;  // F12 writes here ("" = the working folder)
};

struct DisplaySettings;
struct FrameStats;

class GameWindow {
public:
    // Null with a clear message in `error` when no display / no GL 3.3 is available.
    static std::unique_ptr<GameWindow> Open(const WindowOptions& options, std::string& error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // SDL events -> world.input (and the screen size); false once the window was closed, after
    // World::Quit has run.
    bool PumpEvents(World& world);
    // Draws the current state (after world.Step), syncs audio, presents.
    void Render(World& world);
    // The window keeps the last World it pumped or drew (for its log and to draw the frame again
    // below): call these only while that World lives.
    // A PNG of the current frame (drawn again: the back buffer holds nothing after a swap).
    bool SaveScreenshot(const std::string& path, std::string& error);
    // The current frame as RGBA rows from the top, for render tests.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    // Offscreen pictures of a World's scene, while this window's context lives.
    PictureStudio& studio();

    void SetFullscreen(bool on);
    // Fullscreen and window size as the game asks (the window size matters out of fullscreen).
    void ApplyDisplay(DisplaySettings& display);
    bool fullscreen() const { return fullscreen_; }
    int drawableWidth() const;
    int drawableHeight() const;
    const FrameStats& lastFrame() const;
    int maxSamples() const;

private:
    GameWindow();
    struct Parts;
    void TakeScreenshot();

    std::unique_ptr<Parts> parts_;
    WindowOptions options_;
    bool fullscreen_ = false;
    bool closed_ = false;
    bool screenshotPending_ = false;
    int swapInterval_ = -2;                     // not yet set
    int appliedWidth_ = 0, appliedHeight_ = 0;  // the last window size the game asked for
    World* lastWorld_ = nullptr;
};

// The game loop: pump, step with the real frame time, render, pace; returns the exit status.
// With no display it prints a line naming `kestrune simulate` and `kestrune scenario` and returns 2.
int RunWindow(World& world, const WindowOptions& options);

}  // namespace kestrune
