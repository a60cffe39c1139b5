// DynamicResolution: a diagnostic of the scalable render buffers. "Fire1" steps the render scale
// down and "Fire2" up (0.1 a press, between 0.5 and 1), the buffers are resized on a change, and a
// label shows the scale, the resulting resolution, the buffers' factors and the last GPU and CPU
// frame times. It decides nothing by itself. Depends on behaviour.h, text.h and graphics.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/behaviour.h"
#include "platform/frame_timing.h"
#include "platform/object.h"

namespace kestrune {

class Text;

class DynamicResolution : public Behaviour {
    KESTRUNE_COMPONENT(DynamicResolution)
public:
    static constexpr int kNumFrameTimings = 2;

    Ref<Text> screenText;
    std::array<FrameTiming, 3> frameTimings{};
    float maxResolutionWidthScale = 1.0f;
    float maxResolutionHeightScale = 1.0f;
    float minResolutionWidthScale = 0.5f;
    float minResolutionHeightScale = 0.5f;
    float scaleWidthIncrement = 0.1f;
    float scaleHeightIncrement = 0.1f;
    float m_widthScale = 1.0f;
    float m_heightScale = 1.0f;
    uint32_t m_frameCount = 0;
    double m_gpuFrameTime = 0;
    double m_cpuFrameTime = 0;
    int resizeCount = 0;  // buffer resizes asked for (tests and the readout's history)

    void Start() override;
    void Update() override;
    void DetermineResolution();

private:
    static constexpr uint32_t kSkipLogEvery = 600;
    uint32_t skippedFrames_ = 0;
};

// "Scale: {0:F3}x{1:F3}\nResolution: {2}x{3}\n" and the per-frame format with the factors and times.
std::string ResolutionStartText(float widthScale, float heightScale, int width, int height);
std::string ResolutionFrameText(float widthScale, float heightScale, int width, int height, float factorWidth,
                                float factorHeight, double gpu, double cpu);

}  // namespace kestrune
