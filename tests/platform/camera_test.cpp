// The camera's field of view across screen shapes: 16:9 and wider keep the vertical one, narrower
// screens keep the horizontal extent of 16:9, and a camera framed for no aspect never changes.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/camera.h"

namespace kestrune::test {
namespace {

constexpr float kDegrees = 57.29577951f;

float HorizontalFieldOfView(float verticalDegrees, float aspect) {
    return 2 * std::atan(std::tan(verticalDegrees / kDegrees / 2) * aspect) * kDegrees;
}

TEST(CameraFieldOfView, NarrowScreensKeepTheSidesOfTheFramedShot) {
    Camera camera;
    camera.fieldOfView = 40;
    const float framed = HorizontalFieldOfView(40, 16.0f / 9.0f);
    struct Case {
        float aspect;
        float vertical;  // expected, degrees; < 0: keeps the framed horizontal extent
    };
    for (Case c : {Case{16.0f / 9.0f, 40}, Case{21.0f / 9.0f, 40}, Case{4.0f / 3.0f, -1}, Case{5.0f / 4.0f, -1},
                   Case{9.0f / 16.0f, -1}}) {
        float got = camera.FieldOfViewAt(c.aspect);
        if (c.vertical > 0) {
            EXPECT_FLOAT_EQ(got, c.vertical) << "aspect " << c.aspect;
        } else {
            EXPECT_GT(got, 40) << "aspect " << c.aspect;
            EXPECT_NEAR(HorizontalFieldOfView(got, c.aspect), framed, 0.01f) << "aspect " << c.aspect;
        }
    }
    camera.fieldOfView = 170;
    EXPECT_LE(camera.FieldOfViewAt(0.2f), 179.0f);
}

TEST(CameraFieldOfView, ACameraFramedForNoAspectKeepsItsVerticalFieldOfView) {
    Camera camera;
    camera.fieldOfView = 28;
    camera.framedAspect = 0;
    for (float aspect : {1.0f, 4.0f / 3.0f, 16.0f / 9.0f, 0.5f}) EXPECT_FLOAT_EQ(camera.FieldOfViewAt(aspect), 28);
}

}  // namespace
}  // namespace kestrune::test
