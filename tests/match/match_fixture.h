// A headless World with the game's types, the scenes around a fight and a "Gameplay" scene built
// from small test templates: 16 plain fighters per side that only stand (an Idle and a Die state),
// 7 empty stages, one follow-up list per character. The match controller, the camera, the HUD and
// the flow run for real; nothing else moves the fighters, so every number a test reads is known.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ai/ai.h"
#include "content/flow_scenes.h"
#include "content/game_types.h"
#include "content/gameplay_scene.h"
#include "fighters/enemy.h"
#include "fighters/list_combo.h"
#include "fighters/player.h"
#include "fighters/status_character.h"
#include "platform/animator.h"
#include "platform/animator_library.h"
#include "platform/collider.h"
#include "platform/rigidbody.h"
#include "platform/scenario_runner.h"
#include "platform/world.h"

namespace kestrune::test {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kCharacters = 16;
constexpr int kStages = 7;

inline const char* kStandingGraph = R"({
  "parameters": [ {"name": "Run", "type": "bool"}, {"name": "Walk Back", "type": "bool"},
    {"name": "Attack1", "type": "bool"}, {"name": "Attack2", "type": "bool"}, {"name": "Attack3", "type": "bool"},
    {"name": "Attack4", "type": "bool"}, {"name": "Attack5", "type": "bool"}, {"name": "Attack6", "type": "bool"},
    {"name": "Attack7", "type": "bool"}, {"name": "Attack8", "type": "bool"}, {"name": "Attack9", "type": "bool"},
    {"name": "Skill", "type": "bool"}, {"name": "Evade", "type": "bool"}, {"name": "Step Back", "type": "bool"},
    {"name": "Gaurd", "type": "bool"}, {"name": "DefenseSkill", "type": "bool"} ],
  "defaultState": "Idle",
  "states": [ {"name": "Idle", "loop": true}, {"name": "Die"} ],
  "transitions": []
})";
inline const char* kStandingClips = R"({ "clips": { "Idle": {"length": 1.0}, "Die": {"length": 1.5} } })";

class MatchWorld {
public:
    MatchWorld() {
        WorldSettings settings;
        settings.echoLog = false;
        world = std::make_unique<World>(Prefs::InMemory(), settings);
        // Tests call controllers between frames, as a button or a scenario line would.
        scope = std::make_unique<World::Scope>(*world);
        AnimatorControllerLibrary library;
        bool loaded = library.LoadText("standing", kStandingGraph, "test graph") &&
                      library.LoadText("standingClips", kStandingClips, "test clips");
        EXPECT_TRUE(loaded) << (library.errors().empty() ? "" : library.errors().front());
        graph = library.FindController("standing");
        clips = library.FindClips("standingClips");
        RegisterGameTypes(*world);
        RegisterFlowScenes(*world);
        GameplaySceneSetup setup;
        for (int i = 0; i < kCharacters; ++i) {
            CharacterSheet sheet;
            sheet.name = "Tester " + std::to_string(i);
            sheet.style = "stands still";
            sheet.weapon = "none";
            sheet.combos[0] = {1, 5};
            sheet.combos[1] = {2};
            sheet.combos[2] = {10};
            sheet.combos[5] = {9};
            setup.characters.push_back(sheet);
            setup.localTemplates.push_back(RegisterFighter(i, true));
            setup.opponentTemplates.push_back(RegisterFighter(i, false));
        }
        for (int i = 0; i < kStages; ++i) {
            std::string name = "TestStage" + std::to_string(i);
            world->templates.Register({name, [name](World& w) -> GameObject& { return w.CreateObject(name); }});
            setup.stageTemplates.push_back(name);
            PostProcessProfile look;
            look.bloom.active = i % 2 == 0;
            setup.stageProfiles.push_back(look);
        }
        RegisterGameplayScene(*world, setup);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Step(kFrame);
    }
    void Seconds(float s) { Frames(int(s * 60.0f + 0.5f)); }

    // Runs scenario lines against this World; the output of failed lines is in `report`.
    bool Run(const std::string& lines) {
        ScenarioRunner runner(*world, report);
        return runner.RunText(lines, "inline");
    }

    std::unique_ptr<World> world;
    std::unique_ptr<World::Scope> scope;
    std::shared_ptr<const AnimatorController> graph;
    std::shared_ptr<const ClipSet> clips;
    std::ostringstream report;

private:
    std::string RegisterFighter(int index, bool local) {
        std::string name = std::string(local ? "TestPlayer" : "TestEnemy") + std::to_string(index);
        auto controller = graph;
        auto clipSet = clips;
        world->templates.Register({name, [=](World& w) -> GameObject& {
                                       GameObject& o = w.CreateObject(name);
                                       o.tag = local ? "Player" : "Enemy";
                                       o.layer = local ? 10 : 12;
                                       o.transform().localPosition = {local ? -3.0f : 3.0f, 0, 0};
                                       auto& body = o.AddComponent<Rigidbody>();
                                       body.useGravity = false;
                                       body.freezeRotation = true;
                                       o.AddComponent<BoxCollider>().size = {0.7f, 1.9f, 0.7f};
                                       o.AddComponent<Animator>().SetController(controller, clipSet);
                                       o.AddComponent<StatusCharacter>();
                                       auto& combos = o.AddComponent<ListCombo>();
                                       combos.from0 = {1};
                                       combos.from1 = {2};
                                       w.CreateObject("RootPosition", &o);
                                       for (const char* box : {"BoxAttack", "BoxDefender", "BoxDamaged"})
                                           w.CreateObject(box, &o).SetActive(false);
                                       if (local) {
                                           o.AddComponent<Player>();
                                       } else {
                                           o.AddComponent<Enemy>();
                                           o.AddComponent<AI>().SetEnabled(false);
                                       }
                                       return o;
                                   }});
        return name;
    }
};

}  // namespace kestrune::test
