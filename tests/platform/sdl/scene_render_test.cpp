// The 3D renderer read back: a cube of a known colour on a black background, fog, lights and
// shadows, multisampled edges, the render scale, and frame timings.
#include <algorithm>
#include <cmath>

#include "platform/graphics.h"
#include "platform/light.h"
#include "platform/mesh_builder.h"
#include "platform/mesh_renderer.h"
#include "platform/sdl/frame_renderer.h"
#include "render_fixture.h"

namespace kestrune::test {
namespace {

constexpr Color kCubeColour{0.8f, 0.25f, 0.1f, 1};

MeshRenderer& AddCube(World& world, bool unlit, Vector3 position = {}, Vector3 euler = {}) {
    GameObject& o = world.CreateObject("Cube");
    o.transform().localPosition = position;
    o.transform().SetLocalEulerAngles(euler);
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    r.mesh = MakeBox();
    r.material.baseColor = kCubeColour;
    r.material.unlit = unlit;
    r.material.shininess = 0;
    return r;
}

// A white light of intensity 1 shining along the camera's view: the face towards the camera is
// lit head-on and shows the material's own colour.
void AddHeadOnLight(World& world) {
    GameObject& o = world.CreateObject("Sun");
    Light& l = o.AddComponent<Light>();
    l.shadows = true;
    world.graphics().renderSettings.ambientLight = Color::Black();
}

void ExpectCornersDark(const Pixels& p) {
    const int xs[2] = {1, p.width - 2}, ys[2] = {1, p.height - 2};
    for (int x : xs)
        for (int y : ys) {
            const uint8_t* c = p.At(x, y);
            EXPECT_LT(std::max({c[0], c[1], c[2]}), 8) << "corner " << x << "," << y;
        }
}

TEST_F(RenderTest, CubeShowsItsColourInTheCentreOnABlackBackground) {
    for (bool unlit : {true, false}) {
        SCOPED_TRACE(unlit ? "unlit" : "lit head-on");
        world = std::make_unique<World>(Prefs::InMemory(), WorldSettings{1, false});
        AddCamera();
        AddCube(*world, unlit);
        if (!unlit) AddHeadOnLight(*world);
        Pixels p = Render();
        ASSERT_EQ(p.width, kWidth);
        ASSERT_EQ(p.height, kHeight);
        ExpectColour(p.At(kWidth / 2, kHeight / 2), kCubeColour, 3, "centre");
        ExpectCornersDark(p);
        EXPECT_FALSE(window->lastFrame().offscreen) << "nothing extra with no effects, no multisampling, full scale";
    }
}

// Opaque meshes are ordered by the far side of their bounds, blended ones by their centres: a
// huge see-through pane right in front of the camera still blends over a small one far behind.
TEST_F(RenderTest, SeeThroughMeshesBlendFarthestCentreFirstWhateverTheirSize) {
    AddCamera();
    auto pane = [&](Vector3 at, Vector3 size, Color c) {
        GameObject& o = world->CreateObject("Pane");
        o.transform().localPosition = at;
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.mesh = MakeBox(size);
        r.material.baseColor = c;
        r.material.unlit = true;
    };
    pane({0, 0, 0}, {40, 40, 0.01f}, {0, 0, 1, 0.5f});
    pane({0, 0, 5}, {1, 1, 0.01f}, {1, 0, 0, 0.5f});
    Pixels p = Render();
    ExpectColour(p.At(kWidth / 2, kHeight / 2), {0.25f, 0, 0.5f, 1}, 3, "red under blue");
}

TEST_F(RenderTest, SkyGradientFillsWhatNoMeshCovers) {
    Camera& cam = AddCamera();
    cam.clearFlags = CameraClearFlags::Skybox;
    RenderSettings& rs = world->graphics().renderSettings;
    rs.skyTop = {0, 0, 1, 1};
    rs.skyHorizon = {0, 1, 0, 1};
    rs.skyBottom = {1, 0, 0, 1};
    cam.transform().SetLocalEulerAngles({-60, 0, 0});  // looking up
    Pixels up = Render();
    cam.transform().SetLocalEulerAngles({60, 0, 0});  // looking down
    Pixels down = Render();
    const uint8_t* u = up.At(kWidth / 2, kHeight / 2);
    const uint8_t* d = down.At(kWidth / 2, kHeight / 2);
    EXPECT_GT(u[2], u[0]) << "the top of the sky is blue";
    EXPECT_GT(d[0], d[2]) << "below the horizon it is red";
}

// The sky is shaded at the corners of a mesh that follows the horizon; its pixels must still show
// the gradient worked out for their own view ray, also near the horizon where it bends sharply,
// for level, pitched, turned and rolled cameras (rolled past 45 degrees it is shaded per pixel).
TEST_F(RenderTest, SkyShowsTheGradientOfEachPixelsViewRay) {
    Camera& cam = AddCamera();
    cam.clearFlags = CameraClearFlags::Skybox;
    RenderSettings& rs = world->graphics().renderSettings;
    rs.skyTop = {0.1f, 0.2f, 0.9f, 1};
    rs.skyHorizon = {0.9f, 0.9f, 0.8f, 1};
    rs.skyBottom = {0.3f, 0.1f, 0.05f, 1};
    const Vector3 poses[] = {{0, 0, 0}, {12, 0, 0}, {-25, 30, 0}, {8, 0, 30}, {0, 0, 70}, {5, 0, 180}};
    for (Vector3 euler : poses) {
        SCOPED_TRACE("camera at " + std::to_string(euler.x) + ", " + std::to_string(euler.y) + ", " +
                     std::to_string(euler.z));
        cam.transform().SetLocalEulerAngles(euler);
        Pixels p = Render();
        const Matrix4 inverse =
            (cam.ProjectionMatrix(float(kWidth) / float(kHeight)) * cam.ViewMatrix()).Inverse();
        const Vector3 eye = cam.transform().position();
        int worst = 0;
        for (int y = 0; y < kHeight; y += 3)
            for (int x = 0; x < kWidth; x += 5) {
                const float nx = (float(x) + 0.5f) / kWidth * 2 - 1, ny = 1 - (float(y) + 0.5f) / kHeight * 2;
                const float* m = inverse.m;
                float far[4];
                for (int r = 0; r < 4; ++r) far[r] = m[r] * nx + m[4 + r] * ny + m[8 + r] + m[12 + r];
                Vector3 dir = (Vector3{far[0], far[1], far[2]} * (1 / far[3]) - eye).Normalized();
                const bool up = dir.y >= 0;
                const float t = std::pow(std::fabs(dir.y), up ? 0.6f : 0.45f);
                const Color& end = up ? rs.skyTop : rs.skyBottom;
                const float want[3] = {rs.skyHorizon.r + (end.r - rs.skyHorizon.r) * t,
                                       rs.skyHorizon.g + (end.g - rs.skyHorizon.g) * t,
                                       rs.skyHorizon.b + (end.b - rs.skyHorizon.b) * t};
                for (int k = 0; k < 3; ++k)
                    worst = std::max(worst, std::abs(int(p.At(x, y)[k]) - int(std::lround(want[k] * 255))));
            }
        EXPECT_LE(worst, 3) << "largest difference from the gradient, in levels";
    }
}

TEST_F(RenderTest, MeshFollowsItsParentsWorldTransform) {
    AddCamera();
    GameObject& parent = world->CreateObject("Parent");
    MeshRenderer& cube = AddCube(*world, true);
    cube.gameObject().SetParent(&parent, false);
    cube.transform().localScale = {0.3f, 0.3f, 0.3f};
    // 1.5 m aside at 3 m is 78 pixels from the centre of a 320 x 180 view of 60 degrees.
    parent.transform().localPosition = {-1.5f, 0, 0};
    Pixels left = Render();
    parent.transform().localPosition = {1.5f, 0, 0};
    Pixels right = Render();
    auto lit = [&](const Pixels& p, int x) { return p.At(x, kHeight / 2)[0] > 100; };
    EXPECT_TRUE(lit(left, kWidth / 2 - 78) && !lit(left, kWidth / 2 + 78));
    EXPECT_TRUE(lit(right, kWidth / 2 + 78) && !lit(right, kWidth / 2 - 78));
}

TEST_F(RenderTest, CinematicCameraDrawsWhileTheMainCameraIsOff) {
    Camera& main = AddCamera();
    Camera& skill = AddCamera(false);
    skill.depth = 2;
    skill.backgroundColor = {0, 0, 1, 1};
    Pixels withMain = Render();
    EXPECT_LT(withMain.At(5, 5)[2], 8);
    main.gameObject().SetActive(false);
    Pixels withSkill = Render();
    EXPECT_GT(withSkill.At(5, 5)[2], 240) << "the skill camera's blue background";
}

// Each surface feature is its own build of the mesh shader; every build must shade as the
// formulas do. The centre pixel is the cube's front face, 2.5 m from the camera, lit head-on.
TEST_F(RenderTest, EachCombinationOfSurfaceFeaturesShadesByItsFormula) {
    struct Case {
        const char* name;
        bool fog;
        FogMode mode;
        bool unlit;
        float secondLight;  // intensity of a second light along the first, 0 for none
        float fogFactor;    // the share of the surface's own colour left by the fog
    };
    const Case cases[] = {
        {"lit, no fog", false, FogMode::Linear, false, 0, 1},
        {"linear fog 0..5 m", true, FogMode::Linear, false, 0, 0.5f},
        {"exponential fog 0.2", true, FogMode::Exponential, false, 0, std::exp(-0.5f)},
        {"exponential squared fog 0.4", true, FogMode::ExponentialSquared, false, 0, std::exp(-1.0f)},
        {"unlit ignores fog", true, FogMode::ExponentialSquared, true, 0, 1},
        {"a second light adds", true, FogMode::Linear, false, 0.25f, 0.5f},
    };
    const Color fogColour{0.1f, 0.6f, 0.9f, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world = std::make_unique<World>(Prefs::InMemory(), WorldSettings{1, false});
        AddCamera();
        AddCube(*world, c.unlit);
        AddHeadOnLight(*world);
        if (c.secondLight > 0) world->CreateObject("Fill").AddComponent<Light>().intensity = c.secondLight;
        RenderSettings& rs = world->graphics().renderSettings;
        rs.fog = c.fog;
        rs.fogMode = c.mode;
        rs.fogColor = fogColour;
        rs.fogStartDistance = 0;
        rs.fogEndDistance = 5;
        rs.fogDensity = c.mode == FogMode::Exponential ? 0.2f : 0.4f;
        const float light = 1 + c.secondLight;
        auto shade = [&](float surface, float fog) {
            return std::min(1.0f, surface * light) * c.fogFactor + fog * (1 - c.fogFactor);
        };
        Color want{shade(kCubeColour.r, fogColour.r), shade(kCubeColour.g, fogColour.g),
                   shade(kCubeColour.b, fogColour.b), 1};
        ExpectColour(Render().At(kWidth / 2, kHeight / 2), want, 4, "centre");
    }
}

// A light travelling along (1, 0, 1) past a small blocker at (-1, 0, -1.5) throws its shadow on
// the middle of a wall facing the camera: dark there unless the wall takes no shadows, lit beside.
TEST_F(RenderTest, ShadowFallsWhereTheBlockerHidesTheLightUnlessTheSurfaceTakesNone) {
    for (bool receive : {true, false}) {
        SCOPED_TRACE(receive ? "receives shadows" : "takes none");
        world = std::make_unique<World>(Prefs::InMemory(), WorldSettings{1, false});
        AddCamera();
        MeshRenderer& wall = AddCube(*world, false, {0, 0, -0.4f});
        wall.transform().localScale = {4, 4, 0.2f};
        wall.receiveShadows = receive;
        AddCube(*world, false, {-1, 0, -1.5f}).transform().localScale = {0.3f, 0.3f, 0.3f};
        Light& sun = world->CreateObject("Sun").AddComponent<Light>();
        sun.transform().SetLocalEulerAngles({0, 45, 0});
        sun.shadowStrength = 1;
        world->graphics().renderSettings.ambientLight = Color::Black();
        Pixels p = Render();
        const float lit = 0.70710678f;
        Color open{kCubeColour.r * lit, kCubeColour.g * lit, kCubeColour.b * lit, 1};
        ExpectColour(p.At(kWidth / 2 + 60, kHeight / 2), open, 4, "beside the shadow");
        if (receive) ExpectColour(p.At(kWidth / 2, kHeight / 2), Color::Black(), 4, "in the shadow");
        else ExpectColour(p.At(kWidth / 2, kHeight / 2), open, 4, "no shadow taken");
    }
}

// The shadow pass skips the faces a closed mesh turns from the light. A still life of closed parts
// (one mirrored, one sunk into another, one resting on the floor) and an open plane turned away
// from the light must shade exactly as when every mesh is drawn two-sided into the shadow map:
// culling the wrong faces (the far ones) loses the shadows where parts touch or cross.
TEST_F(RenderTest, ClosedCastersShadeAsWhenDrawnTwoSided) {
    auto build = [&](bool keepClosed) {
        world = std::make_unique<World>(Prefs::InMemory(), WorldSettings{1, false});
        Camera& camera = AddCamera();
        camera.transform().localPosition = {0, 1.6f, -3.2f};
        camera.transform().SetLocalEulerAngles({24, 0, 0});
        auto part = [&](MeshPtr mesh, Vector3 at, Vector3 scale, Color c) {
            if (!keepClosed) {
                auto open = std::make_shared<Mesh>(*mesh);
                open->closed = false;
                mesh = open;
            }
            GameObject& o = world->CreateObject("Part");
            o.transform().localPosition = at;
            o.transform().SetLocalEulerAngles({0, 25, 0});
            o.transform().localScale = scale;
            MeshRenderer& r = o.AddComponent<MeshRenderer>();
            r.mesh = mesh;
            r.material.baseColor = c;
            return &r;
        };
        part(MakeBox({4, 0.2f, 4}), {0, -0.1f, 0}, {1, 1, 1}, {0.6f, 0.6f, 0.6f, 1});
        part(MakeBox({0.5f, 0.8f, 0.5f}), {-0.5f, 0.4f, 0}, {1, 1, 1}, kCubeColour);
        part(MakeCapsule(0.12f, 0.9f), {-0.25f, 0.45f, -0.1f}, {-1, 1, 1}, {0.2f, 0.4f, 0.8f, 1});
        part(MakeSphere(0.3f), {0.55f, 0.3f, -0.2f}, {1, 1, -1}, {0.3f, 0.7f, 0.3f, 1});
        part(MakeTorus(0.3f, 0.08f), {0.5f, 0.62f, -0.2f}, {1, 1, 1}, {0.9f, 0.7f, 0.2f, 1});
        MeshRenderer* plane = part(MakePlane(0.6f, 0.6f), {0.1f, 1.3f, 0.3f}, {1, 1, 1}, {0.8f, 0.8f, 0.8f, 1});
        plane->transform().SetLocalEulerAngles({180, 0, 0});  // faces down, away from the light
        Light& sun = world->CreateObject("Sun").AddComponent<Light>();
        sun.transform().SetLocalEulerAngles({50, 30, 0});
        sun.shadowStrength = 1;
        world->graphics().renderSettings.ambientLight = {0.2f, 0.2f, 0.2f, 1};
    };
    build(false);
    Pixels twoSided = Render();
    build(true);
    Pixels culled = Render();
    int differ = 0;
    for (size_t i = 0; i < culled.rgba.size(); i += 4)
        for (int k = 0; k < 3; ++k)
            if (std::abs(int(culled.rgba[i + size_t(k)]) - int(twoSided.rgba[i + size_t(k)])) > 2) {
                ++differ;
                break;
            }
    EXPECT_LE(differ, 3) << "pixels that differ by more than 2 levels";
}

// A white box tilted on a black background: without multisampling every pixel is either the box
// or the background; 4x multisampling leaves intermediate values along the slanted edges.
int IntermediatePixels(const Pixels& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            int v = p.At(x, y)[0];
            n += v > 24 && v < 231;
        }
    return n;
}

TEST_F(RenderTest, FourTimesMultisamplingSmoothsASlantedEdge) {
    if (window->maxSamples() < 4) GTEST_FAIL() << "the driver offers only " << window->maxSamples() << "x";
    AddCamera();
    MeshRenderer& box = AddCube(*world, true, {}, {0, 0, 23});
    box.material.baseColor = Color::White();
    world->graphics().quality.antiAliasing = 0;
    Pixels hard = Render();
    world->graphics().quality.antiAliasing = 4;
    Pixels smooth = Render();
    EXPECT_EQ(window->lastFrame().samples, 4);
    EXPECT_LT(IntermediatePixels(hard), 5);
    EXPECT_GT(IntermediatePixels(smooth), 100);
    ExpectColour(smooth.At(kWidth / 2, kHeight / 2), Color::White(), 1, "inside stays solid");
    world->graphics().quality.antiAliasing = 0;  // and back, while running
    Pixels again = Render();
    EXPECT_LT(IntermediatePixels(again), 5);
}

TEST_F(RenderTest, RenderScaleHalfHalvesTheSceneBufferAndTheUiStaysFull) {
    AddCamera();
    AddCube(*world, true);
    world->graphics().ResizeBuffers(0.5f, 0.5f);
    Pixels p = Render();
    EXPECT_EQ(window->lastFrame().sceneWidth, kWidth / 2);
    EXPECT_EQ(window->lastFrame().sceneHeight, kHeight / 2);
    EXPECT_TRUE(window->lastFrame().offscreen);
    EXPECT_EQ(p.width, kWidth) << "scaled up to the whole window";
    ExpectColour(p.At(kWidth / 2, kHeight / 2), kCubeColour, 3, "centre");
    world->graphics().ResizeBuffers(1, 1);
    Render();
    EXPECT_EQ(window->lastFrame().sceneWidth, kWidth);
}

TEST_F(RenderTest, FrameTimingsArriveTwoFramesBehind) {
    AddCamera();
    AddCube(*world, false);
    Graphics& g = world->graphics();
    FrameTiming t[2];
    auto latestScale = [&] {
        g.CaptureFrameTimings();
        EXPECT_EQ(g.GetLatestTimings(2, t), 2);
        EXPECT_GT(t[0].cpuFrameTime, 0);
        EXPECT_GT(t[0].gpuFrameTime, 0);
        return t[0].widthScale;
    };
    for (int i = 0; i < 4; ++i) Render();
    EXPECT_EQ(latestScale(), 1);
    g.ResizeBuffers(0.5f, 0.5f);  // frames drawn at half width from now on
    Render();
    EXPECT_EQ(latestScale(), 1);
    Render();
    EXPECT_EQ(latestScale(), 1) << "the first half-width frame is still being measured";
    Render();
    EXPECT_EQ(latestScale(), 0.5f);
}

}  // namespace
}  // namespace kestrune::test
