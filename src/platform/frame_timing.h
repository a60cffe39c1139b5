// One frame's measured cost, as the frame-timing capture reports it: CPU time of the whole frame
// (events, step, drawing commands) and GPU time of its drawing, in milliseconds.
#pragma once

namespace kestrune {

struct FrameTiming {
    double cpuFrameTime = 0;
    double gpuFrameTime = 0;
    float widthScale = 1;  // the scalable buffers' factors the frame was drawn at
    float heightScale = 1;
};

}  // namespace kestrune
