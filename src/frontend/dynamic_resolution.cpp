// Stepping the render scale and showing what it gives.
#include "frontend/dynamic_resolution.h"

#include <algorithm>
#include <cstdio>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Steps the render scale by button and reports the result as text. Each Update reads the two
// buttons, clamps the new scale, resizes the buffers if it changed, lets DetermineResolution fetch
// frame times, and then formats everything into the label. Start writes a shorter text without
// times. The scale and the last times live in members, so the label keeps showing the previous
// times in a frame that yields none.
std::string Fixed3(double v) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    return buffer;
}

// The size the engine gives its buffers at that scale.
int Scaled(float factor, int size) { return Graphics::ScaledSize(factor, size); }

}  // namespace

// For scales of 1 and a 1920 by 1080 buffer this gives "Scale: 1.000x1.000", then "Resolution:
// 1920x1080", each ending in a line break.
std::string ResolutionStartText(float widthScale, float heightScale, int width, int height) {
    return "Scale: " + Fixed3(widthScale) + "x" + Fixed3(heightScale) + "\nResolution: " + std::to_string(width) + "x" +
           std::to_string(height) + "\n";
}

// The scale is the one asked for, while the factors are those the graphics object reports; showing
// both lets a reader compare them.
std::string ResolutionFrameText(float widthScale, float heightScale, int width, int height, float factorWidth,
                                float factorHeight, double gpu, double cpu) {
    return "Scale: " + Fixed3(widthScale) + "x" + Fixed3(heightScale) + "\nResolution: " + std::to_string(width) + "x" +
           std::to_string(height) + "\nScaleFactor: " + Fixed3(factorWidth) + "x" + Fixed3(factorHeight) +
           "\nGPU: " + Fixed3(gpu) + " CPU: " + Fixed3(cpu);
}

const TypeInfo& DynamicResolution::StaticType() {
    static const TypeInfo t = DefineType<DynamicResolution, Behaviour>(
        "DynamicResolution",
        {KESTRUNE_FIELD(DynamicResolution, screenText), KESTRUNE_FIELD(DynamicResolution, maxResolutionWidthScale),
         KESTRUNE_FIELD(DynamicResolution, maxResolutionHeightScale),
         KESTRUNE_FIELD(DynamicResolution, minResolutionWidthScale),
         KESTRUNE_FIELD(DynamicResolution, minResolutionHeightScale),
         KESTRUNE_FIELD(DynamicResolution, scaleWidthIncrement),
         KESTRUNE_FIELD(DynamicResolution, scaleHeightIncrement), KESTRUNE_FIELD(DynamicResolution, m_widthScale),
         KESTRUNE_FIELD(DynamicResolution, m_heightScale), KESTRUNE_FIELD(DynamicResolution, resizeCount)},
        {Operation("DetermineResolution", &DynamicResolution::DetermineResolution)});
    return t;
}

// Shows the scale as it stands without resizing anything; buffers change in Update, after a press.
void DynamicResolution::Start() {
    const Graphics& g = world().graphics();
    if (screenText)
        screenText->text =
            ResolutionStartText(m_widthScale, m_heightScale, Scaled(g.widthScaleFactor(), g.screenWidth()),
                                Scaled(g.heightScaleFactor(), g.screenHeight()));
}

void DynamicResolution::Update() {
    World& w = world();
    Graphics& g = w.graphics();
    // Kept from before the input so that a press which changes nothing causes no resize. At 0.5,
    // "Fire1" gives max(0.5, 0.4) = 0.5, equal to the saved value.
    const float w0 = m_widthScale, h0 = m_heightScale;
    if (w.input.GetButtonDown("Fire1")) {
        m_heightScale = std::max(minResolutionHeightScale, m_heightScale - scaleHeightIncrement);
        m_widthScale = std::max(minResolutionWidthScale, m_widthScale - scaleWidthIncrement);
    }
    // Not an else: with both buttons pressed in one frame the two steps are applied in turn, and
    // the comparison below sees the net result.
    if (w.input.GetButtonDown("Fire2")) {
        m_heightScale = std::min(maxResolutionHeightScale, m_heightScale + scaleHeightIncrement);
        m_widthScale = std::min(maxResolutionWidthScale, m_widthScale + scaleWidthIncrement);
    }
    // Exact float comparison is fine here, because an untouched scale is still the very value that
    // was copied.
    if (m_widthScale != w0 || m_heightScale != h0) {
        g.ResizeBuffers(m_widthScale, m_heightScale);
        ++resizeCount;
    }
    // Runs after the resize and before the label is written, so the text carries the newest times
    // available.
    DetermineResolution();
    if (screenText)
        screenText->text =
            ResolutionFrameText(m_widthScale, m_heightScale, Scaled(g.widthScaleFactor(), g.screenWidth()),
                                Scaled(g.heightScaleFactor(), g.screenHeight()), g.widthScaleFactor(),
                                g.heightScaleFactor(), m_gpuFrameTime, m_cpuFrameTime);
}

// Each call advances the frame count, so it is meant to run once per frame, as Update does.
void DynamicResolution::DetermineResolution() {
    ++m_frameCount;
    // With kNumFrameTimings at 2, calls 1 and 2 return here and the first capture happens on call
    // 3. Until then both times stay 0.
    if (m_frameCount <= uint32_t(kNumFrameTimings)) return;
    Graphics& g = world().graphics();
    g.CaptureFrameTimings();
    // Asks for 2 entries while the array holds 3, so the write stays inside it. Raising
    // kNumFrameTimings above 3 would need a larger array.
    const int got = g.GetLatestTimings(kNumFrameTimings, frameTimings.data());
    // Too few timings leave the earlier times in place. The counter logs misses 1, 601, 1201 and
    // so on.
    if (got < kNumFrameTimings) {
        // Every frame would fill the log file at hundreds of lines a second: the first miss, then
        // one line in every kSkipLogEvery.
        if (++skippedFrames_ % kSkipLogEvery == 1 || kSkipLogEvery == 1)
            world().log.Info("Skipping frame " + std::to_string(m_frameCount) + ", didn't get enough frame timings.");
        return;
    }
    m_gpuFrameTime = frameTimings[0].gpuFrameTime;
    m_cpuFrameTime = frameTimings[0].cpuFrameTime;
}

}  // namespace kestrune
