// The headless graphics model: mesh builders, the camera the renderer picks, profiles as data,
// buffer scale clamps and frame timings without a renderer.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/camera.h"
#include "platform/graphics.h"
#include "platform/mesh_builder.h"
#include "platform/post_process_volume.h"
#include "platform/world.h"

namespace kestrune {
namespace {

// Every triangle faces away from the shape's centre: the cross product of its edges points the
// same way as the centre-to-triangle direction (all builders make convex or star-shaped meshes
// except the torus, checked against its ring instead).
void ExpectOutwardAndValid(const Mesh& m, bool torus = false) {
    std::string error;
    // Has to come first: the loop below uses the indices to read positions without checking them.
    // A failed ASSERT leaves only this helper, and the calling test goes on to its next shape.
    ASSERT_TRUE(m.Validate(error)) << error;
    ASSERT_GT(m.triangleCount(), 0u) << m.name;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        Vector3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        Vector3 centre = (a + b + c) / 3;
        Vector3 from = centre;
        if (torus) {
            // The nearest point on the torus's centre ring, radius 0.5 in the xz plane. For a
            // triangle centred at (0.7, 0.1, 0) that is (0.5, 0, 0), so outward is (0.2, 0.1, 0).
            // This fits only a torus with that ring radius.
            Vector3 ring = Vector3{centre.x, 0, centre.z}.Normalized() * 0.5f;
            from = centre - ring;
        }
        // Strictly above zero, so a triangle with no area fails as well as one wound the wrong
        // way.
        ASSERT_GT(Dot(Cross(b - a, c - a), from), 0) << m.name << " triangle " << i / 3;
    }
    for (const Vector3& n : m.normals) ASSERT_NEAR(n.Magnitude(), 1, 1e-4) << m.name;
    EXPECT_TRUE(m.closed) << m.name;
}

// Sizes are full extents centred on the origin: a box 2 wide runs from -1 to 1.
TEST(MeshBuilder, ShapesAreClosedOutwardAndSized) {
    ExpectOutwardAndValid(*MakeBox({2, 1, 3}));
    ExpectOutwardAndValid(*MakeSphere());
    ExpectOutwardAndValid(*MakeCapsule(0.3f, 1.8f));
    ExpectOutwardAndValid(*MakeCylinder());
    ExpectOutwardAndValid(*MakeCone());
    ExpectOutwardAndValid(*MakeTorus(), true);
    MeshPtr box = MakeBox({2, 1, 3});
    EXPECT_EQ(box->boundsMin, (Vector3{-1, -0.5f, -1.5f}));
    EXPECT_EQ(box->boundsMax, (Vector3{1, 0.5f, 1.5f}));
    MeshPtr capsule = MakeCapsule(0.3f, 1.8f);
    // The capsule's height includes its round ends, so 1.8 reaches 0.9 above the centre.
    EXPECT_NEAR(capsule->boundsMax.y, 0.9f, 1e-5);
    EXPECT_NEAR(capsule->boundsMax.x, 0.3f, 1e-5);
    MeshPtr plane = MakePlane(4, 2, 3);
    // Three divisions a side give 4 x 4 vertices and 3 x 3 squares of two triangles.
    EXPECT_EQ(plane->positions.size(), 16u);
    EXPECT_EQ(plane->triangleCount(), 18u);
    for (const Vector3& n : plane->normals) EXPECT_EQ(n, Vector3::Up());
    // A flat sheet has border edges, so it must not claim to be closed.
    EXPECT_FALSE(plane->closed);
}

TEST(MeshBuilder, MergeBakesTransformsAndColoursAndKeepsMirroredPartsOutward) {
    MeshPtr box = MakeBox();
    Matrix4 right = Matrix4::TRS({2, 0, 0}, Quaternion::Identity(), {1, 1, 1});
    // A scale of -1 on one axis reverses the winding of every triangle. The merge has to turn them
    // back, or this box would face inward.
    Matrix4 mirrored = Matrix4::TRS({-2, 0, 0}, Quaternion::Identity(), {-1, 1, 1});
    // The middle part has no mesh and adds nothing: the vertex count below is that of two boxes.
    MeshPtr merged = MergeMeshes({{box, right, {1, 0, 0, 1}}, {nullptr, {}, {}}, {box, mirrored, {0, 0, 1, 1}}});
    std::string error;
    ASSERT_TRUE(merged->Validate(error)) << error;
    EXPECT_EQ(merged->positions.size(), 2 * box->positions.size());
    // The left box is centred at -2 and reaches half a unit further.
    EXPECT_EQ(merged->boundsMin.x, -2.5f);
    EXPECT_EQ(merged->boundsMax.x, 2.5f);
    // Vertices keep the order of the parts, so the first belongs to the red box and the last to
    // the blue one.
    EXPECT_EQ(merged->colors.front(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(merged->colors.back(), (Color{0, 0, 1, 1}));
    // Closed only when every part is: a plane among the parts leaves open edges.
    EXPECT_TRUE(merged->closed);
    EXPECT_FALSE(MergeMeshes({{box, right, {}}, {MakePlane(), {}, {}}})->closed);
    // With no real mesh among the parts there is no surface, and the result is not closed.
    EXPECT_FALSE(MergeMeshes({{nullptr, {}, {}}})->closed);
    for (size_t i = 0; i < merged->indices.size(); i += 3) {
        Vector3 a = merged->positions[merged->indices[i]], b = merged->positions[merged->indices[i + 1]];
        Vector3 c = merged->positions[merged->indices[i + 2]];
        Vector3 centre = (a + b + c) / 3;
        // The boxes span 1.5 to 2.5 on either side of zero, so the sign of x tells which one a
        // triangle belongs to.
        Vector3 partCentre{centre.x > 0 ? 2.0f : -2.0f, 0, 0};
        ASSERT_GT(Dot(Cross(b - a, c - a), centre - partCentre), 0) << "triangle " << i / 3;
    }
}

TEST(MeshValidate, ReportsMismatchedArrays) {
    Mesh m;
    m.name = "bad";
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    // Three positions allow indices 0 to 2, so 3 is the first one out of range.
    m.indices = {0, 1, 3};
    std::string error;
    EXPECT_FALSE(m.Validate(error));
    EXPECT_NE(error.find("index 3"), std::string::npos) << error;
    // The indices are put right first, so that the only fault left is one uv for three positions.
    m.indices = {0, 1, 2};
    m.uvs = {{0, 0}};
    EXPECT_FALSE(m.Validate(error));
    EXPECT_NE(error.find("uvs"), std::string::npos) << error;
}

// The camera tagged MainCamera is drawn while it is active; otherwise the active camera with the
// highest depth is. Activity counts the object, its parents and the component's own enabled flag,
// and each step below switches one or more of these.
TEST(GraphicsModel, TheMainCameraOrElseTheDeepestActiveCameraIsDrawn) {
    World world;
    Graphics& g = world.graphics();
    // With no camera at all the answer is null, which callers have to handle.
    EXPECT_EQ(g.RenderingCamera(), nullptr);
    GameObject& mainObject = world.CreateObject("Main Camera");
    mainObject.tag = "MainCamera";
    Camera& main = mainObject.AddComponent<Camera>();
    GameObject& fighter = world.CreateObject("Fighter");
    GameObject& left = world.CreateObject("CinematicLeft", &fighter);
    Camera& skill = left.AddComponent<Camera>();
    skill.depth = 1;
    GameObject& low = world.CreateObject("Low");
    low.AddComponent<Camera>().depth = -1;
    left.SetActive(false);
    EXPECT_EQ(g.MainCamera(), &main);
    EXPECT_EQ(g.RenderingCamera(), &main);
    mainObject.SetActive(false);  // the skill switches the main camera off and its own on
    left.SetActive(true);
    EXPECT_EQ(g.MainCamera(), nullptr);
    // Both skill (depth 1) and Low (depth -1) are active here, and the higher depth wins.
    EXPECT_EQ(g.RenderingCamera(), &skill);
    fighter.SetActive(false);  // a camera under an inactive parent is off too
    EXPECT_EQ(g.RenderingCamera()->gameObject().name, "Low");
    mainObject.SetActive(true);
    // The object is active again, but a disabled component is enough to rule its camera out.
    main.enabled = false;
    EXPECT_EQ(g.MainCamera(), nullptr);
}

TEST(GraphicsModel, CameraLooksAlongItsForwardAxis) {
    World world;
    GameObject& o = world.CreateObject("Camera");
    // No rotation, so the camera looks along world +z and the point at z -5 is 5 units ahead.
    o.transform().localPosition = {1, 2, -10};
    Camera& cam = o.AddComponent<Camera>();
    Matrix4 view = cam.ViewMatrix();
    Vector3 ahead = view.MultiplyPoint({1, 2, -5});
    EXPECT_NEAR(ahead.x, 0, 1e-5);
    EXPECT_NEAR(ahead.z, -5, 1e-5) << "in OpenGL's eye space, ahead is -z";
    Vector3 right = view.MultiplyPoint({2, 2, -10});
    EXPECT_NEAR(right.x, 1, 1e-5) << "world +x stays on the right";
}

TEST(GraphicsModel, BufferScalesClampAndHeadlessTimingsAreEmpty) {
    World world;
    Graphics& g = world.graphics();
    struct Case {
        float w, h, expectW, expectH;
    };
    // Each scale is held between 0.5 and 1 by itself: 0.2 becomes 0.5, 2 becomes 1 and -1 becomes
    // 0.5. NAN becomes 1; it compares false with both limits, so an ordinary clamp would let it
    // through.
    for (Case c : {Case{0.7f, 0.6f, 0.7f, 0.6f}, Case{0.2f, 2, 0.5f, 1}, Case{NAN, -1, 1, 0.5f}}) {
        g.ResizeBuffers(c.w, c.h);
        EXPECT_EQ(g.widthScaleFactor(), c.expectW);
        EXPECT_EQ(g.heightScaleFactor(), c.expectH);
    }
    g.ResizeBuffers(0.5f, 0.5f);
    EXPECT_EQ(Graphics::ScaledSize(g.widthScaleFactor(), g.screenWidth()), 960);
    EXPECT_EQ(Graphics::ScaledSize(g.heightScaleFactor(), g.screenHeight()), 540);
    // 0.7 x 1921 is 1344.7, which must not be cut down to 1344.
    EXPECT_EQ(Graphics::ScaledSize(0.7f, 1921), 1345);
    FrameTiming t[2];
    g.CaptureFrameTimings();
    // A capture with nothing reported yet is valid and gives zero timings.
    EXPECT_EQ(g.GetLatestTimings(2, t), 0);
    g.ReportFrameTiming({4, 3, 1, 1});
    g.ReportFrameTiming({6, 5, 1, 1});
    EXPECT_EQ(g.GetLatestTimings(2, t), 0) << "only what the last capture saw";
    // Reported timings become readable only at a capture, so the two reports above show up from
    // here on.
    g.CaptureFrameTimings();
    ASSERT_EQ(g.GetLatestTimings(2, t), 2);
    EXPECT_EQ(t[0].cpuFrameTime, 6) << "the most recent first";
    EXPECT_EQ(t[1].gpuFrameTime, 3);
    // Asking for more than is held returns the number held, two here.
    EXPECT_EQ(g.GetLatestTimings(5, t), 2);
}

TEST(PostProcessProfiles, ReadFromJsonAndReferencedByName) {
    World world;
    PostProcessProfile p;
    std::string error;
    auto j = nlohmann::json::parse(R"({"name": "Stage3", "bloom": {"active": true, "threshold": 0.9},
        "vignette": {"color": "#102030"}, "colorGrading": {"lift": [0.1, 0, 0]}})");
    ASSERT_TRUE(PostProcessProfileFromJson(j, "stages.json", p, error)) << error;
    EXPECT_EQ(p.name, "Stage3");
    EXPECT_TRUE(p.bloom.active);
    EXPECT_FLOAT_EQ(p.bloom.threshold, 0.9f);
    // The green of #102030 is 0x20, or 32 of 255, about 0.125.
    EXPECT_NEAR(p.vignette.color.g, 0x20 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(p.colorGrading.lift.r, 0.1f);
    PostProcessProfile again;
    ASSERT_TRUE(PostProcessProfileFromJson(PostProcessProfileToJson(p), "round trip", again, error)) << error;
    // Compared as JSON, which covers the fields that are written out without naming each one here.
    EXPECT_EQ(PostProcessProfileToJson(again), PostProcessProfileToJson(p));

    struct Bad {
        const char* json;
        const char* fault;
    };
    // A fault names the source and the path of keys down to the bad value. Unknown keys are errors
    // too, so a misspelt setting is not silently ignored.
    for (Bad b : {Bad{R"({"bloom": {"activ": true}})", "stages.json.bloom: unknown key \"activ\""},
                  Bad{R"({"vignette": {"intensity": "high"}})", "stages.json.vignette.intensity: expected a number"},
                  Bad{R"({"fog": {}})", "unknown key \"fog\""}, Bad{R"([1])", "expected an object"}}) {
        // Starts as a copy of a filled profile, so a read that changed some fields before failing
        // would show in the comparison below.
        PostProcessProfile q = p;
        EXPECT_FALSE(PostProcessProfileFromJson(nlohmann::json::parse(b.json), "stages.json", q, error));
        EXPECT_NE(error.find(b.fault), std::string::npos) << error;
        EXPECT_EQ(PostProcessProfileToJson(q), PostProcessProfileToJson(p)) << "left unchanged";
    }

    // A volume's profile field reads and writes as the registered name; its flags reach the profile.
    PostProcessProfilePtr stage = world.graphics().CreateProfile("Stage3");
    GameObject& o = world.CreateObject("Volume");
    PostProcessVolume& v = o.AddComponent<PostProcessVolume>();
    const FieldInfo* f = v.Type().FindField("profile");
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->set(v, Value::String("Stage3"), world, error)) << error;
    // The name resolves to the registered profile itself, not to a copy, which is why the bloom
    // write further down shows in stage.
    EXPECT_EQ(v.profile, stage);
    EXPECT_EQ(f->get(v).s, "Stage3");
    // A name that is not registered is refused, and the error quotes it.
    EXPECT_FALSE(f->set(v, Value::String("Nope"), world, error));
    EXPECT_NE(error.find("Nope"), std::string::npos);
    // The volume's bloom field writes through to the profile it refers to.
    ASSERT_TRUE(v.Type().FindField("bloom")->set(v, Value::Bool(true), world, error));
    EXPECT_TRUE(stage->bloom.active);
    EXPECT_EQ(world.graphics().ActiveProfile(), stage);
    // The active profile comes from an enabled volume; with the only one off there is none.
    v.enabled = false;
    EXPECT_EQ(world.graphics().ActiveProfile(), nullptr);
}

}  // namespace
}  // namespace kestrune
