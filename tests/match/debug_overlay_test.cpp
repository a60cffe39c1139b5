// What the debug overlay is given to draw: active boxes by colour class in world space, the
// fighters' roots, and the inspector lines of both fighters; and the F1 / F2 keys that put them in
// the frame's debug-draw list.
#include <algorithm>
#include <cmath>

#include "match/debug_overlay.h"
#include "match/debug_overlay_behaviour.h"
#include "match/game_manager.h"
#include "platform/graphics.h"
#include "support/fight_world.h"

namespace kestrune::test {
namespace {

// Steps a test world and compares what the overlay's collectors return (collider boxes, fighter
// roots, inspector text) with what the frame's debug-draw list holds. The collectors are plain
// calls on the world, so the first two tests read them directly. The last test goes through key
// taps and then uses the collectors as the reference for the draw list. Objects have to be set up
// before a frame is run, because the list is filled as the frame runs.
TEST(DebugOverlay, ActiveBoxesByClassInWorldSpace) {
    FightWorld m;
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
    // The hidden box comes last so that the four expected results line up with the first four rows
    // by index. The knife shows that the tag can decide the class, since its name says nothing
    // about damage.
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
    // Keeps the boxes near this fighter at x = 2 and drops whatever else the world holds. The
    // fighter's own disabled collider would pass this filter too, so collecting it by mistake
    // would make the count five.
    for (const DebugBox& d : found)
        if (d.center.x > 1.5f) mine.push_back(d);
    ASSERT_EQ(mine.size(), 4u);
    for (size_t i = 0; i < mine.size(); ++i) {
        EXPECT_EQ(mine[i].object, boxes[i].name);
        EXPECT_EQ(mine[i].kind, boxes[i].kind) << boxes[i].name;
        // The local offset (0, 1, 0.8) under a root at (2, 0, 0) with z scale -1 lands at (2, 1,
        // -0.8). The size below must stay positive in spite of the mirrored scale.
        EXPECT_NEAR(Distance(mine[i].center, {2, 1, -0.8f}), 0, 1e-5f);
        EXPECT_NEAR(Distance(mine[i].size, {0.5f, 0.6f, 0.7f}), 0, 1e-5f);
        EXPECT_TRUE(mine[i].isTrigger);
    }
    EXPECT_EQ(ClassifyBox("Floor", "Untagged"), DebugBoxClass::Other);
}

TEST(DebugOverlay, RootsAndInspectorOfBothFighters) {
    FightWorld m;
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
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the health and mana that follow are left open.
    EXPECT_EQ(lines[2].rfind("Enemy \"TestEnemy4\": state Idle", 0), 0u);
    EXPECT_NE(lines[1].find(" isIdleAnimation"), std::string::npos);
    EXPECT_NE(lines[1].find(" isInscreaseMana"), std::string::npos);
    // An idle fighter's second line names the flags that are on and leaves out the run flag, so
    // absence is how a cleared flag reads.
    EXPECT_EQ(lines[1].find(" isRunAnimation"), std::string::npos);
}

TEST(DebugOverlay, F1AndF2FillTheFramesDebugDrawList) {
    FightWorld m;
    World& w = *m.world;
    w.prefs.SetString("ModeGame", "VersusComputer");
    w.LoadSceneNow("Gameplay");
    m.Frames(2);
    const GameManager* gm = w.GetInstance<GameManager>();
    ASSERT_TRUE(gm && gm->player && gm->enemy);
    // The player's three boxes switched on with colliders, as an attack's clip would.
    GameObject& player = gm->player->gameObject();
    for (const char* name : {"BoxAttack", "BoxDefender", "BoxDamaged"}) {
        GameObject* box = player.FindChild(name);
        ASSERT_NE(box, nullptr) << name;
        box->AddComponent<BoxCollider>().isTrigger = true;
        box->SetActive(true);
    }
    // Held by reference through the whole test, so later checks see the list as the latest frame
    // filled it.
    const DebugDraw& draw = w.graphics().debugDraw();
    const DebugOverlay* overlay = w.FindObjectOfType<DebugOverlay>();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(m.Run("frames 1")) << m.report.str();
    EXPECT_TRUE(draw.empty()) << "nothing is drawn until asked";

    ASSERT_TRUE(m.Run("key tap F1\nframes 1")) << m.report.str();
    EXPECT_TRUE(overlay->showBoxes);
    EXPECT_FALSE(overlay->showInspector);
    EXPECT_TRUE(draw.texts().empty());
    // Collected with no frame in between, so the world is in the state just drawn and both lists
    // can be compared index by index.
    const std::vector<DebugBox> boxes = CollectDebugBoxes(w);
    ASSERT_EQ(draw.boxes().size(), boxes.size());
    int perClass[4] = {};
    for (size_t i = 0; i < boxes.size(); ++i) {
        ++perClass[int(boxes[i].kind)];
        EXPECT_EQ(draw.boxes()[i].color, DebugOverlay::ColorFor(boxes[i].kind)) << boxes[i].object;
        EXPECT_NEAR(Distance(draw.boxes()[i].center, boxes[i].center), 0, 1e-6f) << boxes[i].object;
    }
    // Exactly one of each class means that the three boxes switched on above are the only fighting
    // boxes active, with none from the opponent.
    EXPECT_EQ(perClass[int(DebugBoxClass::Attack)], 1);
    EXPECT_EQ(perClass[int(DebugBoxClass::Damage)], 1);
    EXPECT_EQ(perClass[int(DebugBoxClass::Guard)], 1);
    EXPECT_GE(perClass[int(DebugBoxClass::Other)], 2);  // the two bodies at least
    // The three classes read apart at a glance: no two colours alike, the rest dimmer than all.
    const Color attack = DebugOverlay::ColorFor(DebugBoxClass::Attack),
                damage = DebugOverlay::ColorFor(DebugBoxClass::Damage),
                guard = DebugOverlay::ColorFor(DebugBoxClass::Guard),
                other = DebugOverlay::ColorFor(DebugBoxClass::Other);
    // Sums the differences of the three colour channels and ignores alpha: pure red against pure
    // green would give 2, two near shades almost 0.
    auto apart = [](Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); };
    EXPECT_GT(apart(attack, damage), 0.5f);
    EXPECT_GT(apart(attack, guard), 0.5f);
    EXPECT_GT(apart(damage, guard), 0.5f);
    EXPECT_LT(other.a, std::min({attack.a, damage.a, guard.a}));
    ASSERT_EQ(draw.points().size(), 2u);
    EXPECT_NEAR(Distance(draw.points()[0].position, CollectFighterRoots(w)[0].position), 0, 1e-6f);
    EXPECT_NEAR(draw.points()[1].position.x, 3, 1e-4f);

    // The list is the frame's: switched-off boxes are gone the next frame.
    player.FindChild("BoxAttack")->SetActive(false);
    // F1 is still on here, so this frame carries shapes and text together. One collider was
    // switched off, hence one box fewer.
    ASSERT_TRUE(m.Run("key tap F2\nframes 1")) << m.report.str();
    EXPECT_EQ(draw.boxes().size(), boxes.size() - 1);
    // The inspector lines, long ones wrapped at spaces onto indented continuation lines.
    std::vector<std::string> joined;
    for (const DebugTextLine& t : draw.texts()) {
        EXPECT_LE(t.text.size(), DebugOverlay::kInspectorColumns) << t.text;
        const std::string continuation = "      ";
        // Six spaces followed by a non-space mark a continuation. Wrapping consumed the space at
        // the break, so one is put back when joining, and the result must equal the unwrapped
        // lines.
        if (!joined.empty() && t.text.rfind(continuation, 0) == 0 && t.text.size() > continuation.size() &&
            t.text[continuation.size()] != ' ')
            joined.back() += " " + t.text.substr(continuation.size());
        else joined.push_back(t.text);
    }
    EXPECT_EQ(joined, InspectorLines(w));
    const size_t textLines = draw.texts().size();
    EXPECT_GE(textLines, 4u);

    ASSERT_TRUE(m.Run("key tap F1\nframes 1")) << m.report.str();
    // Switching the boxes off also removes the root points, while the text keeps the same number
    // of lines: the two keys work independently.
    EXPECT_FALSE(draw.hasShapes());
    EXPECT_EQ(draw.texts().size(), textLines);
    ASSERT_TRUE(m.Run("key tap F2\nframes 1")) << m.report.str();
    EXPECT_TRUE(draw.empty());
}

}  // namespace
}  // namespace kestrune::test
