// What the debug overlay is given to draw: active boxes by colour class in world space, the
// fighters' roots, and the inspector lines of both fighters.
#include "match/debug_overlay.h"
#include "match_fixture.h"

namespace kestrune::test {
namespace {

TEST(DebugOverlay, ActiveBoxesByClassInWorldSpace) {
    MatchWorld m;
    World& w = *m.world;
    GameObject& fighter = w.CreateObject("Fighter");
    fighter.transform().localPosition = {2, 0, 0};
    fighter.transform().localScale = {1, 1, -1};  // facing flipped: the boxes in front follow
    struct Box {
        const char* name;
        const char* tag;
        bool active;
        DebugBoxClass kind;
    };
    const Box boxes[] = {{"BoxAttack", "Untagged", true, DebugBoxClass::Attack},
                         {"BoxDamaged", "BoxDamagedEnemy", true, DebugBoxClass::Damage},
                         {"BoxDefender", "BoxDefenderEnemy", true, DebugBoxClass::Guard},
                         {"Knife", "ThrowWeaponPlayer", true, DebugBoxClass::Damage},
                         {"Hidden", "BoxDamagedPlayer", false, DebugBoxClass::Damage}};
    for (const Box& b : boxes) {
        GameObject& o = w.CreateObject(b.name, &fighter);
        o.tag = b.tag;
        o.transform().localPosition = {0, 1, 0.8f};
        auto& box = o.AddComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = {0.5f, 0.6f, 0.7f};
        o.SetActive(b.active);
    }
    fighter.AddComponent<BoxCollider>().SetEnabled(false);  // a switched-off collider is not drawn
    m.Frames(1);
    std::vector<DebugBox> found = CollectDebugBoxes(w);
    std::vector<DebugBox> mine;
    for (const DebugBox& d : found)
        if (d.center.x > 1.5f) mine.push_back(d);
    ASSERT_EQ(mine.size(), 4u);
    for (size_t i = 0; i < mine.size(); ++i) {
        EXPECT_EQ(mine[i].object, boxes[i].name);
        EXPECT_EQ(mine[i].kind, boxes[i].kind) << boxes[i].name;
        EXPECT_NEAR(Distance(mine[i].center, {2, 1, -0.8f}), 0, 1e-5f);
        EXPECT_NEAR(Distance(mine[i].size, {0.5f, 0.6f, 0.7f}), 0, 1e-5f);
        EXPECT_TRUE(mine[i].isTrigger);
    }
    EXPECT_EQ(ClassifyBox("Floor", "Untagged"), DebugBoxClass::Other);
}

TEST(DebugOverlay, RootsAndInspectorOfBothFighters) {
    MatchWorld m;
    EXPECT_TRUE(InspectorLines(*m.world).empty());  // no fight, nothing to inspect
    m.world->prefs.SetString("ModeGame", "VersusComputer");
    m.world->prefs.SetInt("Enemy", 4);
    m.world->LoadSceneNow("Gameplay");
    m.Frames(2);
    std::vector<DebugRoot> roots = CollectFighterRoots(*m.world);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0].fighter, "Player");
    EXPECT_NEAR(roots[0].position.x, -3, 1e-4f);
    EXPECT_NEAR(roots[1].position.x, 3, 1e-4f);
    std::vector<std::string> lines = InspectorLines(*m.world);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Player \"TestPlayer0\": state Idle  thuTuAttack 0  HP 1500/1500  mana 0/100");
    EXPECT_EQ(lines[2].rfind("Enemy \"TestEnemy4\": state Idle", 0), 0u);
    EXPECT_NE(lines[1].find(" isIdleAnimation"), std::string::npos);
    EXPECT_NE(lines[1].find(" isInscreaseMana"), std::string::npos);
    EXPECT_EQ(lines[1].find(" isRunAnimation"), std::string::npos);
}

}  // namespace
}  // namespace kestrune::test
