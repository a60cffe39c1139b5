// Frame timing with a ring of timer queries.
#include "platform/sdl/frame_timer.h"

#include <SDL.h>

#include "platform/graphics.h"

namespace kestrune {

FrameTimer::FrameTimer() {
    for (Slot& s : slots_) glGenQueries(1, &s.query);
}

FrameTimer::~FrameTimer() {
    for (Slot& s : slots_)
        if (s.query) glDeleteQueries(1, &s.query);
}

void FrameTimer::MarkCpuStart() {
    if (cpuStarted_) return;
    cpuStart_ = SDL_GetPerformanceCounter();
    cpuStarted_ = true;
}

void FrameTimer::BeginGpu() {
    MarkCpuStart();
    Slot& s = slots_[frame_ % slots_.size()];
    glBeginQuery(GL_TIME_ELAPSED, s.query);
    gpuRunning_ = true;
}

void FrameTimer::EndFrame(Graphics& graphics, float widthScale, float heightScale) {
    Slot& s = slots_[frame_ % slots_.size()];
    if (gpuRunning_) glEndQuery(GL_TIME_ELAPSED);
    uint64_t now = SDL_GetPerformanceCounter();
    s.cpuMs = double(now - cpuStart_) * 1000.0 / double(SDL_GetPerformanceFrequency());
    s.widthScale = widthScale;
    s.heightScale = heightScale;
    s.pending = gpuRunning_;
    gpuRunning_ = false;
    cpuStarted_ = false;
    ++frame_;
    // The slot written two frames ago is the next one in the ring.
    Slot& old = slots_[frame_ % slots_.size()];
    if (!old.pending) return;
    GLuint64 ns = 0;
    glGetQueryObjectui64v(old.query, GL_QUERY_RESULT, &ns);  // waits if the GPU is that far behind
    old.pending = false;
    FrameTiming t;
    t.cpuFrameTime = old.cpuMs;
    t.gpuFrameTime = double(ns) / 1e6;
    t.widthScale = old.widthScale;
    t.heightScale = old.heightScale;
    graphics.ReportFrameTiming(t);
}

}  // namespace kestrune
