// A headless "Gameplay" World for the hit, opponent and computer-opponent tests: the real match
// controller, HUD and camera over small fighter templates with known clips (light reactions 0.4 s
// with their Hit(0) at the start, Block 0.35 s with Hit(1), a 1 s knockdown, the defense skill's
// two events, a 1.6 s Die) and no floor or gravity, so every number a test reads is known.
// The announcements are held back unless a test releases the fight; the computer opponent is off.
#pragma once

#include <string>

#include "scenes/flow_scenes.h"
#include "scenes/game_types.h"
#include "match/camera_follow.h"
#include "match/game_manager.h"
#include "support/game_fixture.h"

namespace kestrune::test {

constexpr float kHitFrame = kFrame;

inline const std::string kHitGraph = FighterGraph(R"(
  "defaultState": "Idle",
  "states": [ {"name": "Idle", "loop": true}, {"name": "Run", "loop": true}, {"name": "Walk Back", "loop": true},
    {"name": "Attack1"}, {"name": "Attack2"}, {"name": "Attack3"}, {"name": "Attack4"}, {"name": "Attack5"},
    {"name": "Attack6"}, {"name": "Attack7"}, {"name": "Attack8"}, {"name": "Attack9"}, {"name": "Attack10"},
    {"name": "Skill"}, {"name": "Evade"}, {"name": "Step Back"},
    {"name": "Gaurd", "loop": true}, {"name": "Block"}, {"name": "DefenseSkill"},
    {"name": "Hit01"}, {"name": "Hit02"}, {"name": "Hit03"}, {"name": "Hit Knockdown"}, {"name": "Get Up"},
    {"name": "Die"} ],
  "transitions": [
    {"from": "Idle", "to": "Skill", "conditions": [{"parameter": "Skill", "is": true}]},
    {"from": "Idle", "to": "Attack1", "conditions": [{"parameter": "Attack1", "is": true}]},
    {"from": "Idle", "to": "Attack2", "conditions": [{"parameter": "Attack2", "is": true}]},
    {"from": "Idle", "to": "Attack3", "conditions": [{"parameter": "Attack3", "is": true}]},
    {"from": "Idle", "to": "Attack4", "conditions": [{"parameter": "Attack4", "is": true}]},
    {"from": "Idle", "to": "Attack5", "conditions": [{"parameter": "Attack5", "is": true}]},
    {"from": "Idle", "to": "Attack6", "conditions": [{"parameter": "Attack6", "is": true}]},
    {"from": "Idle", "to": "Attack7", "conditions": [{"parameter": "Attack7", "is": true}]},
    {"from": "Idle", "to": "Attack8", "conditions": [{"parameter": "Attack8", "is": true}]},
    {"from": "Idle", "to": "Attack9", "conditions": [{"parameter": "Attack9", "is": true}]},
    {"from": "Idle", "to": "Evade", "conditions": [{"parameter": "Evade", "is": true}]},
    {"from": "Idle", "to": "Step Back", "conditions": [{"parameter": "Step Back", "is": true}]},
    {"from": "Idle", "to": "DefenseSkill", "conditions": [{"parameter": "DefenseSkill", "is": true}]},
    {"from": "Idle", "to": "Gaurd", "conditions": [{"parameter": "Gaurd", "is": true}]},
    {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Run", "is": true}]},
    {"from": "Idle", "to": "Walk Back", "conditions": [{"parameter": "Walk Back", "is": true}]},
    {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Run", "is": false}]},
    {"from": "Walk Back", "to": "Gaurd", "conditions": [{"parameter": "Gaurd", "is": true}]},
    {"from": "Walk Back", "to": "Idle", "conditions": [{"parameter": "Walk Back", "is": false}]},
    {"from": "Attack1", "to": "Attack2", "conditions": [{"parameter": "Attack2", "is": true}], "exitTime": 0.5},
    {"from": "Attack1", "to": "Idle", "exitTime": 1.0},
    {"from": "Attack2", "to": "Idle", "exitTime": 1.0},
    {"from": "Attack3", "to": "Idle", "exitTime": 1.0}, {"from": "Attack4", "to": "Idle", "exitTime": 1.0},
    {"from": "Attack5", "to": "Idle", "exitTime": 1.0}, {"from": "Attack6", "to": "Idle", "exitTime": 1.0},
    {"from": "Attack7", "to": "Idle", "exitTime": 1.0}, {"from": "Attack8", "to": "Idle", "exitTime": 1.0},
    {"from": "Attack9", "to": "Idle", "exitTime": 1.0}, {"from": "Attack10", "to": "Idle", "exitTime": 1.0},
    {"from": "Skill", "to": "Idle", "exitTime": 1.0},
    {"from": "Evade", "to": "Idle", "exitTime": 1.0},
    {"from": "Step Back", "to": "Idle", "exitTime": 1.0},
    {"from": "Gaurd", "to": "DefenseSkill", "conditions": [{"parameter": "DefenseSkill", "is": true}]},
    {"from": "Gaurd", "to": "Idle", "conditions": [{"parameter": "Gaurd", "is": false}]},
    {"from": "Block", "to": "Gaurd", "conditions": [{"parameter": "Gaurd", "is": true}], "exitTime": 1.0},
    {"from": "Block", "to": "Idle", "exitTime": 1.0},
    {"from": "DefenseSkill", "to": "Idle", "exitTime": 1.0},
    {"from": "Hit01", "to": "Idle", "exitTime": 1.0},
    {"from": "Hit02", "to": "Idle", "exitTime": 1.0},
    {"from": "Hit03", "to": "Idle", "exitTime": 1.0},
    {"from": "Hit Knockdown", "to": "Get Up", "exitTime": 1.0},
    {"from": "Get Up", "to": "Idle", "exitTime": 1.0} ]
})");
inline const char* kHitOpponentGraph =
    R"({ "base": "hitGraph", "triggers": ["Attack1", "Attack2", "Attack3", "Attack4", "Attack5", "Attack6",
        "Attack7", "Attack8", "Attack9", "Skill", "Evade", "Step Back"] })";
inline const char* kHitClips = R"({ "clips": {
  "Idle": {"length": 1.0}, "Run": {"length": 0.5}, "Walk Back": {"length": 0.8},
  "Attack1": {"length": 0.5}, "Attack2": {"length": 0.5}, "Attack3": {"length": 0.5}, "Attack4": {"length": 0.5},
  "Attack5": {"length": 0.5}, "Attack6": {"length": 0.5}, "Attack7": {"length": 0.5}, "Attack8": {"length": 0.5},
  "Attack9": {"length": 0.5}, "Attack10": {"length": 0.5}, "Skill": {"length": 2.0},
  "Evade": {"length": 0.5}, "Step Back": {"length": 0.45}, "Gaurd": {"length": 0.6},
  "Block": {"length": 0.35, "events": [{"time": 0.0, "function": "Hit", "int": 1}]},
  "DefenseSkill": {"length": 0.9, "events": [{"time": 0.3, "function": "HandleDefenseSkill", "int": 0},
                                             {"time": 0.85, "function": "HandleDefenseSkill", "int": 1}]},
  "Hit01": {"length": 0.4, "events": [{"time": 0.0, "function": "Hit", "int": 0}]},
  "Hit02": {"length": 0.4, "events": [{"time": 0.0, "function": "Hit", "int": 0}]},
  "Hit03": {"length": 0.4, "events": [{"time": 0.0, "function": "Hit", "int": 0}]},
  "Hit Knockdown": {"length": 1.0, "events": [{"time": 0.0, "function": "Hit", "int": 0}]},
  "Get Up": {"length": 0.9}, "Die": {"length": 1.6} } })";

class HitWorld : public FixtureWorld {
public:
    // `mode` goes to "ModeGame"; the fight scene is loaded and one frame stepped, the opening held.
    explicit HitWorld(const std::string& mode = "VersusComputer") {
        AnimatorControllerLibrary library;
        LoadAnimation(library, {{"hitGraph", kHitGraph, "test graph"},
                                {"hitOpponentGraph", kHitOpponentGraph, "test opponent graph"},
                                {"hitClips", kHitClips, "test clips"}});
        localGraph_ = library.FindController("hitGraph");
        opponentGraph_ = library.FindController("hitOpponentGraph");
        clips_ = library.FindClips("hitClips");
        RegisterGameTypes(*world);
        RegisterFlowScenes(*world);
        GameplaySceneSetup setup;
        CharacterSheet sheet;
        sheet.name = "Tester";
        sheet.style = "known clips";
        sheet.weapon = "none";
        sheet.combos[0] = {1};
        sheet.combos[1] = {2};
        setup.characters.push_back(sheet);
        RegisterPlainFighter(*world, "HitPlayer", true, localGraph_, clips_);
        RegisterPlainFighter(*world, "HitEnemy", false, opponentGraph_, clips_);
        setup.localTemplates.push_back("HitPlayer");
        setup.opponentTemplates.push_back("HitEnemy");
        AddEmptyStage(*world, setup, "HitStage");
        std::string openingError;
        if (!LoadCameraOpening(KESTRUNE_SOURCE_DIR "/data", setup, openingError)) ADD_FAILURE() << openingError;
        RegisterGameplayScene(*world, setup);

        Prefs& p = world->prefs;
        p.SetString("ModeGame", mode);
        p.SetInt("MainIDSkin", 0);
        p.SetInt("Enemy", 0);
        p.SetInt("Stage", 0);
        p.SetInt("LevelAI", 3);
        world->LoadSceneNow("Gameplay");
        HoldOpening();
        Frames(1);
        // The match controller switches the computer opponent on; the tests that want it say so.
        if (AI* ai = enemy().GetComponent<AI>()) ai->SetEnabled(false);
    }

    GameManager& gm() const { return *world->GetInstance<GameManager>(); }
    Player& player() const { return *gm().player; }
    Enemy& enemy() const { return *gm().enemy; }
    StatusCharacter& stats(Fighter& f) const { return *f.statusCharacter; }
    std::string State(const Fighter& f) const { return f.animator->GetCurrentStateInfo(0).name; }

    // The announcement clock far from "FIGHT!!!": the opening camera keeps the fighters' input off.
    void HoldOpening() {
        if (GameManager* g = world->GetInstance<GameManager>()) g->timeStart = -1000;
    }
    // "FIGHT!!!" on the next frame (input and the computer opponent go), then the announcements
    // are over, so nothing writes the match state again.
    void ReleaseFight() {
        gm().timeStart = 4.2f;
        Frames(1);
        gm().timeStart = 10;
    }

    // One strike of `volume` on `fighter`: its contact begins and ends, as a damage box passing.
    template <class F>
    void Strike(F& fighter, Collider& volume) {
        fighter.OnTriggerEnter(volume);
        fighter.OnTriggerExit(volume);
    }

    // A volume with `tag` away from the fighters, handed to their trigger notices by the tests.
    Collider& Volume(const std::string& tag) {
        GameObject& o = world->CreateObject(tag);
        o.tag = tag;
        o.transform().localPosition = {0, 50, 0};
        auto& box = o.AddComponent<BoxCollider>();
        box.isTrigger = true;
        return box;
    }

private:
    std::shared_ptr<const AnimatorController> localGraph_, opponentGraph_;
    std::shared_ptr<const ClipSet> clips_;
};

}  // namespace kestrune::test
