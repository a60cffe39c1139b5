// What the game asks of the window beyond the picture: fullscreen or a window of a given size, and
// a frame-rate cap the player chose (on top of the target frame rate scenes ask for). The window
// build applies changes on its next frame and writes back what the player changed there (F11).
#pragma once

namespace kestrune {

struct DisplaySettings {
    bool fullscreen = false;
    int windowWidth = 0, windowHeight = 0;  // 0: leave the window as it is
    int frameRateCap = 0;                   // frames per second; 0: no cap of the player's

    // The frame rate the loop paces to: the scene's target, lowered to the cap; -1 = unpaced.
    static int PacedRate(int targetFrameRate, int cap) {
        if (cap <= 0) return targetFrameRate;
        return targetFrameRate > 0 && targetFrameRate < cap ? targetFrameRate : cap;
    }
};

}  // namespace kestrune
