// The main menu's fighter, idling on its stage behind the buttons, wears the skin the player chose
// for it, as the select, ladder and victory screens' models do.
#include <gtest/gtest.h>

#include "content/fighter_skin.h"
#include "platform/game_object.h"
#include "platform/world.h"
#include "state/pref_keys.h"
#include "support/shipped_content.h"

namespace kestrune::test {
namespace {

TEST(MenuFighter, WearsTheStoredSkin) {
    ASSERT_TRUE(Shipped());
    WorldSettings settings;
    settings.echoLog = false;
    World w(Prefs::InMemory(), settings);
    TemplateOptions options;
    options.visualModel = true;  // the skins live on the model's parts
    RegisterGame(w, Shipped(), options, SharedSounds());
    w.prefs.SetInt(pref::kMainIDSkin, 5);
    w.prefs.SetInt(pref::kSkinPlayer, 2);
    w.LoadScene("Menu");
    for (int i = 0; i < 3; ++i) w.Step(1.0f / 60);
    GameObject* fighter = w.Find("MenuCharacter5");
    ASSERT_NE(fighter, nullptr);
    FighterSkin* skin = fighter->GetChild(0)->GetComponent<FighterSkin>();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->skin(), 2);
}

}  // namespace
}  // namespace kestrune::test
