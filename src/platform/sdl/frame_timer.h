// Measures each frame: its CPU time (from the start of the frame's event handling to the end of
// its drawing commands) and its GPU time (an OpenGL timer query around the drawing). Results are
// read two frames later, when the GPU has finished with them, and reported to Graphics.
// Depends on graphics.h, libepoxy and SDL's performance counter.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>

namespace kestrune {

class Graphics;

class FrameTimer {
public:
    FrameTimer();
    ~FrameTimer();
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

    void MarkCpuStart();  // the frame began (events); later marks in the same frame are ignored
    void BeginGpu();      // before the frame's first drawing command
    // After the last drawing command: closes this frame's measurement and reports the one from
    // two frames ago.
    void EndFrame(Graphics& graphics, float widthScale, float heightScale);
    void SkipFrame() { cpuStarted_ = false; }  // nothing was drawn (a minimised window)

    static constexpr int kLatency = 2;

private:
    struct Slot {
        GLuint query = 0;
        double cpuMs = 0;
        float widthScale = 1, heightScale = 1;
        bool pending = false;
    };
    std::array<Slot, kLatency + 1> slots_;
    uint64_t frame_ = 0;
    uint64_t cpuStart_ = 0;
    bool cpuStarted_ = false;
    bool gpuRunning_ = false;
};

}  // namespace kestrune
