// Each screen effect is a real pass: switching it on in the active profile changes the picture,
// with every effect off nothing extra is drawn, and multisampling leaves the depth effects alone.
#include "platform/graphics.h"
#include "platform/light.h"
#include "platform/mesh_builder.h"
#include "platform/mesh_renderer.h"
#include "platform/post_process_volume.h"
#include "platform/sdl/frame_renderer.h"
#include "render_fixture.h"

namespace kestrune::test {
namespace {

// Renders one small scene with different effect settings and compares the pictures read back.
// SetUp builds the scene and a volume whose profile starts with every effect off; the tests edit
// that profile through the shared pointer, and the next Render shows the change. Most comparisons
// are against a picture taken before any effect is switched on. The window's lastFrame describes
// only the latest Render, so it is checked before rendering again.
class PostProcessTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A failed assertion in the base SetUp returns only from there; going on would use a world
        // that was never made.
        if (HasFatalFailure()) return;
        Camera& cam = AddCamera();
        cam.transform().localPosition = {0, 1.2f, -4};
        cam.transform().SetLocalEulerAngles({12, 0, 0});
        Part(MakePlane(20, 20), {0, -0.5f, 0}, {0.45f, 0.5f, 0.55f, 1});  // floor, shadowed and occluded
        Part(MakeBox(), {0, 0, 0}, {0.8f, 0.3f, 0.2f, 1});                // near: in focus
        // Three high and centred at y 1, it stands on the floor at -0.5, as the near box does.
        Part(MakeBox({1, 3, 1}), {-1.6f, 1, 3}, {0.3f, 0.6f, 0.9f, 1});   // far: out of focus
        MeshRenderer& glow = Part(MakeSphere(0.4f), {1.4f, 0.3f, 1}, {1, 1, 1, 1});
        glow.material.emissive = {1.5f, 1.3f, 0.6f, 1};  // bright enough to bloom
        GameObject& sun = world->CreateObject("Sun");
        sun.transform().SetLocalEulerAngles({50, -30, 0});
        sun.AddComponent<Light>().intensity = 0.9f;
        world->graphics().renderSettings.ambientLight = {0.4f, 0.4f, 0.45f, 1};
        // The volume and the test hold the same profile object, so a test need not find the volume
        // to change the look.
        profile = world->graphics().CreateProfile("test");
        GameObject& v = world->CreateObject("Volume");
        v.AddComponent<PostProcessVolume>().profile = profile;
    }
    // Returns the renderer so that the caller can adjust its material further, as the glowing
    // sphere does.
    MeshRenderer& Part(MeshPtr mesh, Vector3 at, Color c) {
        GameObject& o = world->CreateObject("Part");
        o.transform().localPosition = at;
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.mesh = std::move(mesh);
        r.material.baseColor = c;
        return r;
    }
    PostProcessProfilePtr profile;
};

// The scene does hold a volume with a profile here; an inactive effect must cost neither an
// offscreen buffer nor a pass.
TEST_F(PostProcessTest, WithEveryEffectOffNothingExtraIsDrawn) {
    Render();
    EXPECT_FALSE(window->lastFrame().offscreen);
    EXPECT_EQ(window->lastFrame().postPasses, 0);
}

TEST_F(PostProcessTest, EachEffectChangesThePictureWhenOn) {
    Pixels off = Render();
    struct Case {
        const char* name;
        // The lambdas below capture nothing, so they convert to plain function pointers.
        void (*on)(PostProcessProfile&);
        int passes;  // at least
    };
    const Case cases[] = {
        {"ambient occlusion",
         [](PostProcessProfile& p) {
             p.ambientOcclusion.active = true;
             p.ambientOcclusion.intensity = 1;
             p.ambientOcclusion.radius = 0.6f;
         },
         3},
        {"bloom",
         [](PostProcessProfile& p) {
             p.bloom.active = true;
             p.bloom.threshold = 0.7f;
             p.bloom.intensity = 1.5f;
         },
         4},
        {"vignette",
         [](PostProcessProfile& p) {
             p.vignette.active = true;
             p.vignette.intensity = 0.6f;
         },
         1},
        {"colour grading",
         [](PostProcessProfile& p) {
             p.colorGrading.active = true;
             p.colorGrading.contrast = 1.3f;
             p.colorGrading.saturation = 0.4f;
             p.colorGrading.tint = {1, 0.9f, 0.8f, 1};
         },
         1},
        {"depth of field",
         [](PostProcessProfile& p) {
             p.depthOfField.active = true;
             // Matches the distance along z from the camera at -4 to the near box at 0; the tall
             // box at 3 is 7 away and blurs.
             p.depthOfField.focusDistance = 4;
             p.depthOfField.aperture = 3;
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *profile = PostProcessProfile{};
        // The reset above also replaced the name. It assigns into the existing object because the
        // volume points at it; a new profile would have no effect on the picture.
        profile->name = "test";
        c.on(*profile);
        Pixels on = Render();
        EXPECT_TRUE(window->lastFrame().offscreen);
        EXPECT_GE(window->lastFrame().postPasses, c.passes);
        EXPECT_GT(on.DifferenceFrom(off), 0.5) << "mean difference per channel";
    }
    *profile = PostProcessProfile{};
    Pixels back = Render();
    // Fails if an effect leaves something behind in later frames. Pictures of different sizes
    // count as 255 apart, so a wrong size fails too.
    EXPECT_LT(back.DifferenceFrom(off), 0.01) << "all off again: the plain picture";
}

TEST_F(PostProcessTest, TheVolumeWithTheHighestPrioritySetsTheLook) {
    Pixels off = Render();
    PostProcessProfilePtr skill = world->graphics().CreateProfile("skill");
    skill->vignette.active = true;
    skill->vignette.intensity = 1;
    GameObject& v = world->CreateObject("SkillVolume");
    PostProcessVolume& vol = v.AddComponent<PostProcessVolume>();
    vol.profile = skill;
    // Puts this volume above the one from SetUp, which keeps its default priority and an all-off
    // profile.
    vol.priority = 1;
    Pixels skillLook = Render();
    EXPECT_GT(skillLook.DifferenceFrom(off), 0.5);
    // This volume still has the highest priority, but it now shares the all-off profile, so the
    // plain picture must return without removing it.
    vol.profile = profile;  // the game switches the volume's profile back
    Pixels stage = Render();
    EXPECT_LT(stage.DifferenceFrom(off), 0.01);
}

TEST_F(PostProcessTest, EffectsWorkWithMultisamplingAndAHalfBuffer) {
    Pixels off = Render();
    profile->colorGrading.active = true;
    profile->colorGrading.saturation = 0;
    // Depth of field needs the scene's depth, so this frame has to cope with depth that is both
    // multisampled and half size.
    profile->depthOfField.active = true;
    world->graphics().quality.antiAliasing = 2;
    // The scene is drawn 160 pixels wide and scaled up; the picture read back keeps the window's
    // 320.
    world->graphics().ResizeBuffers(0.5f, 0.5f);
    Pixels on = Render();
    EXPECT_EQ(window->lastFrame().samples, 2);
    EXPECT_EQ(window->lastFrame().sceneWidth, kWidth / 2);
    EXPECT_EQ(on.width, kWidth);
    const uint8_t* c = on.At(kWidth / 2, kHeight / 2);
    // Without saturation the three channels are equal; 2 levels are left for rounding.
    EXPECT_NEAR(c[0], c[1], 2) << "saturation 0 greys the picture";
    EXPECT_NEAR(c[1], c[2], 2);
    EXPECT_GT(on.DifferenceFrom(off), 0.5);
}

// With multisampling the depth effects read the multisampled depth itself: the picture must be
// the one they make from single-sampled depth, up to what multisampling alone changes (the edges)
// and a slack per effect (occlusion's noise follows the edges; the blur hides them). Depth read as
// 0 everywhere gives 2.2 and 0.62 here.
TEST_F(PostProcessTest, DepthEffectsSeeTheSameDepthWithMultisampling) {
    Pixels plain = Render();
    world->graphics().quality.antiAliasing = 2;
    // What 2x multisampling changes with no effect on, used below as the allowance for edges. Were
    // it 0.3, occlusion could differ by less than 1.0 and depth of field by less than 0.4.
    const double edges = Render().DifferenceFrom(plain);
    struct Case {
        const char* name;
        void (*on)(PostProcessProfile&);
        double slack;
    };
    const Case cases[] = {
        {"ambient occlusion",
         [](PostProcessProfile& p) {
             p.ambientOcclusion.active = true;
             p.ambientOcclusion.intensity = 2;
         },
         0.7},
        {"depth of field",
         [](PostProcessProfile& p) {
             p.depthOfField.active = true;
             p.depthOfField.focusDistance = 4;
             p.depthOfField.aperture = 4;
         },
         0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Switches off the previous case's effect, so that each one is measured alone.
        profile->ambientOcclusion.active = profile->depthOfField.active = false;
        c.on(*profile);
        // Multisampling is still on from the measurement above or from the previous case.
        world->graphics().quality.antiAliasing = 0;
        Pixels single = Render();
        world->graphics().quality.antiAliasing = 2;
        Pixels multi = Render();
        // Without this, a fall back to single sampling would compare two like pictures and pass.
        EXPECT_EQ(window->lastFrame().samples, 2);
        // Likewise, an effect that did nothing would pass the comparison below, so it must first
        // show against the plain picture.
        EXPECT_GT(single.DifferenceFrom(plain), 1.0) << "the effect shows";
        EXPECT_LT(multi.DifferenceFrom(single), edges + c.slack);
    }
}

}  // namespace
}  // namespace kestrune::test
