// Frame time as the rules read it: scaled and unscaled frame time, the fixed step, the global time
// scale, time since the scene loaded and the frame count. Owned and advanced by the World.
#pragma once

namespace kestrune {

struct Time {
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    float deltaTime = 0;          // min(real frame time, 1/3 s) x timeScale; fixedDeltaTime inside FixedUpdate
    float unscaledDeltaTime = 0;  // real frame time
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    double time = 0;  // scaled seconds since the World started
    double unscaledTime = 0;
    double timeSinceLevelLoad = 0;
    int frameCount = 0;
    bool inFixedTimeStep = false;
};

}  // namespace kestrune
