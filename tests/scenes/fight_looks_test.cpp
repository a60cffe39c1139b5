// The graphics settings reach every look a fight can put in force: the stage's, and the skill look
// a cinematic switches to. A look left out kept its own effects, so a Low preset still ran all five
// during every skill.
#include <memory>

#include <gtest/gtest.h>

#include "frontend/setting_quality.h"
#include "match/game_manager.h"
#include "platform/post_process_profile.h"
#include "platform/world.h"
#include "state/pref_keys.h"
#include "support/shipped_content.h"

namespace kestrune::test {
namespace {

struct Flags {
    bool ambient, bloom, vignette, colorGrading, depthOfField;
    bool operator==(const Flags&) const = default;
};

Flags FlagsOf(const PostProcessProfile& p) {
    return {p.ambientOcclusion.active, p.bloom.active, p.vignette.active, p.colorGrading.active,
            p.depthOfField.active};
}

TEST(FightLooks, TheGraphicsSettingsSwitchTheSkillLookAsTheStagesLook) {
    ASSERT_TRUE(Shipped());
    std::unique_ptr<World> world = ShippedGameWorld();
    World& w = *world;
    w.prefs.SetString(pref::kFirstQualityGraphic, pref::kOK);
    w.prefs.SetInt(pref::kTypeQuality, int(TypeQuality::Low));
    w.prefs.SetString(pref::kModeGame, pref::kModeVersusComputer);
    w.LoadScene("Gameplay");
    for (int i = 0; i < 3; ++i) w.Step(1.0f / 60);
    GameManager* gm = w.FindObjectOfType<GameManager>();
    SettingQuality* settings = w.FindObjectOfType<SettingQuality>();
    ASSERT_TRUE(gm && settings && gm->skillProfile && !gm->listProfile.empty());
    const PostProcessProfile& stage = *gm->listProfile[size_t(gm->idStage)];
    const PostProcessProfile& skill = *gm->skillProfile;

    const Flags none{false, false, false, false, false};
    EXPECT_EQ(FlagsOf(stage), none);
    EXPECT_EQ(FlagsOf(skill), none) << "Low at the fight's start";
    settings->SetBloomEffect();
    EXPECT_EQ(FlagsOf(skill), (Flags{false, true, false, false, false})) << "one effect switched in the pause";
    settings->SetQualityGraphic(int(TypeQuality::High));
    EXPECT_EQ(FlagsOf(skill), (Flags{false, false, false, true, true}));
    EXPECT_EQ(FlagsOf(skill), FlagsOf(stage));
}

}  // namespace
}  // namespace kestrune::test
