// A headless World with the game's types, the scenes around a fight and a "Gameplay" scene built
// from small test templates: 16 plain fighters per side that only stand (an Idle and a Die state),
// 7 empty stages, one follow-up list per character. The match controller, the camera, the HUD and
// the flow run for real; nothing else moves the fighters, so every number a test reads is known.
#pragma once

#include <string>

#include "scenes/flow_scenes.h"
#include "scenes/game_types.h"
#include "support/game_fixture.h"

namespace kestrune::test {

constexpr int kCharacters = 16;
constexpr int kStages = 7;

inline const std::string kStandingGraph = FighterGraph(R"(
  "defaultState": "Idle",
  "states": [ {"name": "Idle", "loop": true}, {"name": "Die"} ],
  "transitions": []
})");
inline const char* kStandingClips = R"({ "clips": { "Idle": {"length": 1.0}, "Die": {"length": 1.5} } })";

class MatchWorld : public FixtureWorld {
public:
    MatchWorld() {
        AnimatorControllerLibrary library;
        LoadAnimation(library,
                      {{"standing", kStandingGraph, "test graph"}, {"standingClips", kStandingClips, "test clips"}});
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
            std::string localName = "TestPlayer" + std::to_string(i);
            std::string opponentName = "TestEnemy" + std::to_string(i);
            RegisterPlainFighter(*world, localName, true, graph, clips);
            RegisterPlainFighter(*world, opponentName, false, graph, clips);
            setup.localTemplates.push_back(localName);
            setup.opponentTemplates.push_back(opponentName);
        }
        for (int i = 0; i < kStages; ++i) {
            PostProcessProfile look;
            look.bloom.active = i % 2 == 0;
            AddEmptyStage(*world, setup, "TestStage" + std::to_string(i), look);
        }
        std::string openingError;
        if (!LoadCameraOpening(KESTRUNE_SOURCE_DIR "/data", setup, openingError)) ADD_FAILURE() << openingError;
        RegisterGameplayScene(*world, setup);
    }

    std::shared_ptr<const AnimatorController> graph;
    std::shared_ptr<const ClipSet> clips;
};

}  // namespace kestrune::test
