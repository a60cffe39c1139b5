// The skin component on a real character model: the labelled setter, the stored skin when first
// enabled per side and scene, and the online receiver's checks.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "content/fighter_skin.h"
#include "content/part_mesh.h"
#include "fighters/skin_character.h"
#include "frontend/menu.h"
#include "platform/game_object.h"
#include "platform/network_view.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scenes/display_model.h"
#include "state/pref_keys.h"
#include "support/shipped_content.h"

namespace kestrune::test {
namespace {

constexpr int kCharacter = 8;  // three skins, each with its own outfit pieces

class SkinWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Shipped());
        world = std::make_unique<World>(Prefs::InMemory(), WorldSettings{1, false});
        // A scene of each kind the component tells apart; each holds a menu with both skin labels
        // and one model of the side under test.
        for (const char* name : {"CharacterSelect", "ReadyGame", "Gameplay"})
            world->scenes.Register({name, -1, [this](World& w) { Build(w); }});
    }

    void Build(World& w) {
        GameObject& labels = w.CreateObject("Labels");
        Menu& menu = w.CreateObject("Menu").AddComponent<Menu>();
        menu.idSkinPlayerText = &labels.AddComponent<Text>();
        menu.idSkinEnemyText = &w.CreateObject("EnemyLabel").AddComponent<Text>();
        TemplateOptions visual;
        model = &BuildDisplayModel(w, *Shipped(), kCharacter, side, "Model", visual, meshes);
    }

    void Open(const char* scene) {
        world->LoadSceneNow(scene);
        world->Step(1.0f / 60);
    }
    SkinCharacter& Skin() { return *model->GetComponent<SkinCharacter>(); }
    FighterSkin& Painted() { return *model->GetChild(0)->GetComponent<FighterSkin>(); }
    std::string Label(bool player) {
        Menu* m = world->GetInstance<Menu>();
        return (player ? m->idSkinPlayerText : m->idSkinEnemyText)->text;
    }

    std::unique_ptr<World> world;
    PartMeshes meshes;
    DisplaySide side = DisplaySide::Player;
    GameObject* model = nullptr;
};

TEST_F(SkinWorld, SetSkinAppliesStoresAndLabelsThroughTheModelsOutfits) {
    Open("CharacterSelect");
    World::Scope scope(*world);
    ASSERT_EQ(Skin().SkinCount(), int(Shipped()->characters[kCharacter].skins.size()));
    Skin().SetSkin(2, true);
    EXPECT_EQ(world->prefs.GetInt(pref::kSkinPlayer), 2);
    EXPECT_EQ(Label(true), "SKIN 3");
    EXPECT_EQ(Label(false), "");
    EXPECT_EQ(Painted().skin(), 2);
    // Skin 2's own pieces are shown and only they: an outfit, not a tint.
    int shown = 0;
    for (const FighterSkin::Look& look : Painted().looks) {
        const bool worn = std::find(look.skins.begin(), look.skins.end(), 2) != look.skins.end();
        EXPECT_EQ(look.object->activeSelf(), worn) << look.object->name;
        shown += worn ? 1 : 0;
    }
    EXPECT_GE(shown, 2);
    Skin().SetSkin(0, false);
    EXPECT_EQ(world->prefs.GetInt(pref::kSkinEnemy), 0);
    EXPECT_EQ(Label(false), "SKIN 1");
}

TEST_F(SkinWorld, FirstEnabledTheLocalModelWearsTheStoredSkinWhenItIsInRange) {
    world->prefs.SetInt(pref::kSkinPlayer, 1);
    Open("Gameplay");
    EXPECT_EQ(Painted().skin(), 1);
    EXPECT_EQ(Label(true), "SKIN 2");
    // Beyond the three skins, or below the first (a store changed outside the game): left alone.
    for (int outside : {3, -1}) {
        world->prefs.SetInt(pref::kSkinPlayer, outside);
        Open("Gameplay");
        EXPECT_EQ(Painted().skin(), 0) << outside;
        EXPECT_EQ(world->prefs.GetInt(pref::kSkinPlayer), outside);
        EXPECT_EQ(Label(true), "") << outside;
    }
}

TEST_F(SkinWorld, AnOpponentModelTakesARandomSkinOnTheLadderScreenAndTheStoredOneInTheFight) {
    side = DisplaySide::Enemy;
    std::set<int> drawn;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        world->random.Seed(seed);
        world->prefs.SetInt(pref::kSkinEnemy, -1);
        Open("ReadyGame");
        const int stored = world->prefs.GetInt(pref::kSkinEnemy);
        ASSERT_GE(stored, 0);
        ASSERT_LT(stored, Skin().SkinCount());
        EXPECT_EQ(Painted().skin(), stored);
        drawn.insert(stored);
    }
    EXPECT_GT(drawn.size(), 1u);

    world->prefs.SetInt(pref::kSkinEnemy, 2);
    Open("Gameplay");
    EXPECT_EQ(Painted().skin(), 2);
    world->prefs.SetInt(pref::kSkinEnemy, 1);
    Open("CharacterSelect");  // nothing here: the screen picks the opponent's skin itself
    EXPECT_EQ(Painted().skin(), 0);
    EXPECT_EQ(world->prefs.GetInt(pref::kSkinEnemy), 1);
}

TEST_F(SkinWorld, AReceivedSkinAppliesOnlyToItsOwnViewAndOnlyWithinTheList) {
    side = DisplaySide::Enemy;
    Open("CharacterSelect");
    World::Scope scope(*world);
    NetworkView& view = model->AddComponent<NetworkView>();
    view.viewID = 1001;
    Skin().Awake();  // looks the view up again, as on creation of an online fighter
    struct Case {
        std::vector<Value> args;
        int skin;
    } cases[] = {
        {{Value::Int(1002), Value::Int(2)}, 0},                            // another fighter's call
        {{Value::Int(1001), Value::Int(3)}, 0},                            // beyond the list
        {{Value::Int(1001), Value::Int(-1)}, 0}, {{Value::Int(1001)}, 0},  // malformed
        {{Value::Int(1001), Value::Int(2)}, 2},
    };
    for (const Case& c : cases) {
        Skin().SetSkinOnline(c.args);
        EXPECT_EQ(Painted().skin(), c.skin) << ToText(Value::List(c.args));
    }
    EXPECT_EQ(world->prefs.GetInt(pref::kSkinEnemy), 0);  // nothing stored, no label
    EXPECT_EQ(Label(false), "");
}

}  // namespace
}  // namespace kestrune::test
