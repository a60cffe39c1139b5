// A small fixture for the render tests: a virtual display (Xvfb, started once per test process
// when DISPLAY is unset) with Mesa's software OpenGL, one window of a test size per process, a
// fresh World per test, and helpers to read pixels back and compare pictures.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/math.h"
#include "platform/sdl/game_window.h"
#include "platform/world.h"

namespace kestrune::test {

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    // Mean absolute difference per channel, 0..255.
    double DifferenceFrom(const Pixels& other) const;
};

class RenderTest : public ::testing::Test {
public:
    static constexpr int kWidth = 320, kHeight = 180;

protected:
    void SetUp() override;
    void TearDown() override;

    // A camera at (0, 0, -3) looking along +z, 60 degrees, clearing to black.
    Camera& AddCamera(bool main = true);
    Pixels Render();
    void ExpectColour(const uint8_t* px, Color c, int tolerance = 3, const char* where = "");

    std::unique_ptr<World> world;
    GameWindow* window = nullptr;  // shared by the tests of this process
};

}  // namespace kestrune::test
