// The debug-draw list in the window: wire boxes land on the scene's own silhouettes at any render
// scale and show through what is in front of them, a line reaching behind the camera is cut at the
// near plane, the text panel darkens the top left, and an empty list changes nothing.
#include <algorithm>
#include <cmath>

#include "platform/debug_draw.h"
#include "platform/graphics.h"
#include "platform/mesh_builder.h"
#include "platform/mesh_renderer.h"
#include "platform/sdl/frame_renderer.h"
#include "render_fixture.h"

namespace kestrune::test {
namespace {

constexpr Color kCubeColour{0.8f, 0.25f, 0.1f, 1};
constexpr Color kWire{0.1f, 1.0f, 0.2f, 1};

class DebugDrawRenderTest : public RenderTest {
protected:
    // The list is the frame's (emptied as a frame starts), so it is filled between the step and
    // the drawing, where a behaviour's LateUpdate would have filled it.
    template <class Fill>
    Pixels RenderWith(Fill fill) {
        Pixels p;
        world->Step(1.0f / 60);
        window->PumpEvents(*world);
        fill(world->graphics().debugDraw());
        window->Render(*world);
        EXPECT_TRUE(window->ReadPixels(p.rgba, p.width, p.height));
        return p;
    }

    // Where the camera puts a world point, in window pixels from the top left.
    Vector2 ToPixels(const Camera& camera, Vector3 p) const {
        Graphics& g = world->graphics();
        const float sw = float(Graphics::ScaledSize(g.widthScaleFactor(), kWidth));
        const float sh = float(Graphics::ScaledSize(g.heightScaleFactor(), kHeight));
        Vector3 ndc = (camera.ProjectionMatrix(sw / sh) * camera.ViewMatrix()).MultiplyPoint(p);
        return {(ndc.x * 0.5f + 0.5f) * kWidth, (0.5f - ndc.y * 0.5f) * kHeight};
    }

    void AddUnlitCube() {
        MeshRenderer& r = world->CreateObject("Cube").AddComponent<MeshRenderer>();
        r.mesh = MakeBox();
        r.material.baseColor = kCubeColour;
        r.material.unlit = true;
    }
};

bool IsWire(const uint8_t* px) { return px[1] > 150 && px[0] < 120 && px[2] < 120; }

// The pixel a point falls in: pixel x covers x .. x + 1.
const uint8_t* At(const Pixels& p, Vector2 v) {
    return p.At(std::clamp(int(std::floor(v.x)), 0, p.width - 1), std::clamp(int(std::floor(v.y)), 0, p.height - 1));
}

TEST_F(DebugDrawRenderTest, WireBoxOutlinesTheCubeAndShowsItsHiddenEdges) {
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale == 1 ? "full scale" : "half-size scene buffer");
        world = std::make_unique<World>(Prefs::InMemory(), WorldSettings{1, false});
        world->graphics().quality.vSyncCount = 0;
        world->graphics().ResizeBuffers(scale, scale);
        Camera& camera = AddCamera();
        AddUnlitCube();
        Pixels plain = Render();
        EXPECT_EQ(window->lastFrame().debugSegments, 0);
        Pixels boxed = RenderWith([](DebugDraw& d) { d.WireBox({0, 0, 0}, {1, 1, 1}, Quaternion::Identity(), kWire); });
        EXPECT_EQ(window->lastFrame().debugSegments, 12);

        // The near face's left and right edges, on the cube's silhouette.
        for (float x : {-0.5f, 0.5f}) {
            Vector2 edge = ToPixels(camera, {x, 0.2f, -0.5f});
            EXPECT_TRUE(IsWire(At(boxed, edge))) << "near edge at " << edge.x << "," << edge.y;
            Vector2 outside = {edge.x + (edge.x < kWidth / 2 ? -5.0f : 5.0f), edge.y};
            ExpectColour(At(boxed, outside), Color::Black(), 3, "outside the cube");
        }
        // The far face's edge lies behind the cube, yet shows: no depth test.
        Vector2 far = ToPixels(camera, {-0.5f, 0.1f, 0.5f});
        EXPECT_TRUE(IsWire(At(boxed, far))) << "far edge at " << far.x << "," << far.y;
        ExpectColour(At(plain, far), kCubeColour, 3, "the cube covers the far edge");
        // Wire only: the faces between the edges keep the cube's colour.
        const Vector2 centre{kWidth / 2.0f, kHeight / 2.0f};
        ExpectColour(At(boxed, centre), kCubeColour, 3, "centre");
        EXPECT_GT(boxed.DifferenceFrom(plain), 0.5);
        EXPECT_LT(boxed.DifferenceFrom(plain), 20.0);
    }
}

TEST_F(DebugDrawRenderTest, LineReachingBehindTheCameraIsCutAtTheNearPlane) {
    Camera& camera = AddCamera();
    // From behind the camera (at z -3) to far ahead: only the part in front is drawn, from the
    // edge of the view toward the vanishing point, never mirrored through the centre.
    Pixels p = RenderWith([](DebugDraw& d) { d.Line({0.6f, 0.6f, -20}, {0.6f, 0.6f, 30}, kWire); });
    EXPECT_EQ(window->lastFrame().debugSegments, 1);
    Vector2 ahead = ToPixels(camera, {0.6f, 0.6f, 0});
    EXPECT_TRUE(IsWire(At(p, ahead))) << ahead.x << "," << ahead.y;
    const Vector2 centre{kWidth / 2.0f, kHeight / 2.0f};
    Vector2 mirrored{2 * centre.x - ahead.x, 2 * centre.y - ahead.y};
    ExpectColour(At(p, mirrored), Color::Black(), 3, "the mirrored side");
    // Wholly behind the camera: nothing.
    p = RenderWith([](DebugDraw& d) { d.Line({0.6f, 0.6f, -20}, {-0.6f, 0.6f, -4}, kWire); });
    EXPECT_EQ(window->lastFrame().debugSegments, 0);
}

TEST_F(DebugDrawRenderTest, TextPanelDarkensTheTopLeftAndAnEmptyListChangesNothing) {
    Camera& camera = AddCamera();
    camera.backgroundColor = Color::White();
    AddUnlitCube();
    Pixels plain = Render();
    const FrameStats before = window->lastFrame();
    EXPECT_EQ(before.debugSegments + before.debugTextLines, 0);
    Pixels again = RenderWith([](DebugDraw&) {});
    EXPECT_EQ(again.DifferenceFrom(plain), 0.0) << "an empty list draws nothing";
    EXPECT_EQ(window->lastFrame().uiItems, before.uiItems);

    Pixels text = RenderWith([](DebugDraw& d) {
        d.Text("Player \"Kestrel\": state Idle  thuTuAttack 0");
        d.Text("  flags: isIdleAnimation", {0.9f, 0.9f, 0.5f, 1});
    });
    EXPECT_EQ(window->lastFrame().debugTextLines, 2);
    // Inside the panel, left of the letters, and a block of the first two lines: dark panel and
    // bright letters where the sky was white.
    EXPECT_LT(text.At(5, 20)[0], 140) << "the panel is dark over the white sky";
    int dark = 0, bright = 0;
    for (int y = 8; y < 34; ++y)
        for (int x = 8; x < 60; ++x) {
            dark += text.At(x, y)[0] < 140 ? 1 : 0;
            bright += text.At(x, y)[0] > 180 ? 1 : 0;
        }
    EXPECT_GT(dark, 200);
    EXPECT_GT(bright, 20);
    ExpectColour(text.At(kWidth - 3, kHeight - 3), Color::White(), 1, "away from the panel");
    ExpectColour(text.At(kWidth / 2, kHeight / 2), kCubeColour, 3, "the scene under it");
}

}  // namespace
}  // namespace kestrune::test
