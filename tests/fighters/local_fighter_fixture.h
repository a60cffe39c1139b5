// A headless fight for the local fighter: the real "Gameplay" scene (match controller, HUD, buttons,
// arrows, camera) with small test fighters whose animation graph has known clip lengths and plain
// transitions, an opponent that only stands (no computer opponent), and helpers to read and set the
// fighters' animation parameters and states. Frames are 1/60 s.
#pragma once

#include <string>

#include "scenes/flow_scenes.h"
#include "scenes/game_types.h"
#include "match/camera_follow.h"
#include "match/game_manager.h"
#include "support/game_fixture.h"

namespace kestrune::test {

// Attacks, Skill and Gaurd last 1 s, so a test that puts a fighter in one has time to look; Run
// leaves only at the end of a pass, so a frame can see Run with "Run" already cleared.
inline const std::string kFightGraph = FighterGraph(R"(
  "defaultState": "Idle",
  "states": [ {"name": "Idle", "loop": true}, {"name": "Run", "loop": true}, {"name": "Walk Back", "loop": true},
    {"name": "Attack1"}, {"name": "Attack2"}, {"name": "Attack3"}, {"name": "Attack4"}, {"name": "Attack5"},
    {"name": "Attack6"}, {"name": "Attack7"}, {"name": "Attack8"}, {"name": "Attack9"}, {"name": "Attack10"},
    {"name": "Skill"}, {"name": "Evade"}, {"name": "Step Back"}, {"name": "Gaurd", "loop": true},
    {"name": "Block"}, {"name": "DefenseSkill"}, {"name": "Hit01"}, {"name": "Hit02"}, {"name": "Hit03"},
    {"name": "Hit Knockdown"}, {"name": "Get Up"}, {"name": "Die"} ],
  "transitions": [
    {"from": "Idle", "to": "Attack1", "conditions": [{"parameter": "Attack1", "is": true}]},
    {"from": "Idle", "to": "Attack5", "conditions": [{"parameter": "Attack5", "is": true}]},
    {"from": "Idle", "to": "Skill", "conditions": [{"parameter": "Skill", "is": true}]},
    {"from": "Idle", "to": "Evade", "conditions": [{"parameter": "Evade", "is": true}]},
    {"from": "Idle", "to": "Step Back", "conditions": [{"parameter": "Step Back", "is": true}]},
    {"from": "Idle", "to": "Gaurd", "conditions": [{"parameter": "Gaurd", "is": true}]},
    {"from": "Idle", "to": "DefenseSkill", "conditions": [{"parameter": "DefenseSkill", "is": true}]},
    {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Run", "is": true}]},
    {"from": "Idle", "to": "Walk Back", "conditions": [{"parameter": "Walk Back", "is": true}]},
    {"from": "Run", "to": "Evade", "conditions": [{"parameter": "Evade", "is": true}]},
    {"from": "Run", "to": "Step Back", "conditions": [{"parameter": "Step Back", "is": true}]},
    {"from": "Walk Back", "to": "Evade", "conditions": [{"parameter": "Evade", "is": true}]},
    {"from": "Walk Back", "to": "Step Back", "conditions": [{"parameter": "Step Back", "is": true}]},
    {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Run", "is": false}], "exitTime": 1.0},
    {"from": "Walk Back", "to": "Gaurd", "conditions": [{"parameter": "Gaurd", "is": true}]},
    {"from": "Walk Back", "to": "Idle", "conditions": [{"parameter": "Walk Back", "is": false}]},
    {"from": "Gaurd", "to": "Idle", "conditions": [{"parameter": "Gaurd", "is": false}]},
    {"from": "Attack1", "to": "Attack2", "conditions": [{"parameter": "Attack2", "is": true}], "exitTime": 0.5},
    {"from": "Attack1", "to": "Idle", "exitTime": 1.0}, {"from": "Attack2", "to": "Idle", "exitTime": 1.0},
    {"from": "Attack3", "to": "Idle", "exitTime": 1.0}, {"from": "Attack4", "to": "Idle", "exitTime": 1.0},
    {"from": "Attack5", "to": "Idle", "exitTime": 1.0}, {"from": "Attack6", "to": "Idle", "exitTime": 1.0},
    {"from": "Attack7", "to": "Idle", "exitTime": 1.0}, {"from": "Attack8", "to": "Idle", "exitTime": 1.0},
    {"from": "Attack9", "to": "Idle", "exitTime": 1.0}, {"from": "Attack10", "to": "Idle", "exitTime": 1.0},
    {"from": "Skill", "to": "Idle", "exitTime": 1.0}, {"from": "Evade", "to": "Idle", "exitTime": 1.0},
    {"from": "Step Back", "to": "Idle", "exitTime": 1.0}, {"from": "Block", "to": "Idle", "exitTime": 1.0},
    {"from": "DefenseSkill", "to": "Idle", "exitTime": 1.0}, {"from": "Hit01", "to": "Idle", "exitTime": 1.0},
    {"from": "Hit02", "to": "Idle", "exitTime": 1.0}, {"from": "Hit03", "to": "Idle", "exitTime": 1.0},
    {"from": "Hit Knockdown", "to": "Get Up", "exitTime": 1.0}, {"from": "Get Up", "to": "Idle", "exitTime": 1.0}
  ] })");

inline const char* kFightClips = R"({ "clips": {
  "Idle": {"length": 1.0},
  "Run": {"length": 0.5, "events": [ {"time": 0.0, "function": "SetIsStartRun"} ]},
  "Walk Back": {"length": 0.5, "events": [ {"time": 0.0, "function": "SetIsStartWalkBack"} ]},
  "Attack1": {"length": 1.0}, "Attack2": {"length": 1.0}, "Attack3": {"length": 1.0}, "Attack4": {"length": 1.0},
  "Attack5": {"length": 1.0}, "Attack6": {"length": 1.0}, "Attack7": {"length": 1.0}, "Attack8": {"length": 1.0},
  "Attack9": {"length": 1.0}, "Attack10": {"length": 1.0}, "Skill": {"length": 1.0},
  "Evade": {"length": 0.5}, "Step Back": {"length": 0.5}, "Gaurd": {"length": 1.0}, "Block": {"length": 0.5},
  "DefenseSkill": {"length": 0.8}, "Hit01": {"length": 0.5}, "Hit02": {"length": 0.5}, "Hit03": {"length": 0.5},
  "Hit Knockdown": {"length": 1.0}, "Get Up": {"length": 0.5}, "Die": {"length": 1.5}
} })";

class LocalFight : public FixtureWorld {
public:
    // Builds the World and loads "Gameplay" in `mode`; the opening is over unless `keepOpening`.
    explicit LocalFight(const std::string& mode = "VersusComputer", bool keepOpening = false) {
        AnimatorControllerLibrary library;
        LoadAnimation(library, {{"fight", kFightGraph, "test graph"}, {"fightClips", kFightClips, "test clips"}});
        graph_ = library.FindController("fight");
        clips_ = library.FindClips("fightClips");
        RegisterGameTypes(*world);
        RegisterFlowScenes(*world);
        GameplaySceneSetup setup;
        RegisterFighter("LocalTester", true);
        RegisterFighter("OpponentTester", false);
        for (int i = 0; i < 16; ++i) {
            CharacterSheet sheet;
            sheet.name = "Tester " + std::to_string(i);
            sheet.style = "test";
            sheet.weapon = "none";
            sheet.combos[0] = {1};
            setup.characters.push_back(sheet);
            setup.localTemplates.push_back("LocalTester");
            setup.opponentTemplates.push_back("OpponentTester");
        }
        for (int i = 0; i < 7; ++i) AddEmptyStage(*world, setup, "FightStage" + std::to_string(i));
        std::string openingError;
        if (!LoadCameraOpening(KESTRUNE_SOURCE_DIR "/data", setup, openingError)) ADD_FAILURE() << openingError;
        RegisterGameplayScene(*world, setup);

        world->prefs.SetString("ModeGame", mode);
        world->LoadSceneNow("Gameplay");
        gm = world->GetInstance<GameManager>();
        EXPECT_NE(gm, nullptr);
        if (!gm) return;
        player = gm->player.Get();
        enemy = gm->enemy.Get();
        EXPECT_NE(player, nullptr);
        EXPECT_NE(enemy, nullptr);
        Frames(1);
        if (keepOpening) return;
        ReleaseOpening();
        Frames(1);  // the attack panel is shown again
    }

    // What the match controller does at "FIGHT!!!", without waiting 4.1 s for it.
    void ReleaseOpening() {
        gm->timeStart = 5;  // the announcements are over
        gm->statusGame = StatusGame::Playing;
        if (CameraFollow* camera = gm->FightCamera()) camera->isReadyCamera = false;
    }

    Animator& PlayerAnimator() const { return *player->animator; }
    Animator& EnemyAnimator() const { return *enemy->animator; }
    bool Param(const char* name) const { return player->animator->GetBool(name); }
    void SetParam(const char* name, bool value) const { player->animator->SetBool(name, value); }
    std::string State() const { return player->animator->GetCurrentStateInfo(0).name; }
    StatusCharacter& Stats() const { return *player->statusCharacter; }
    ListCombo& Combos() const { return *player->listCombo; }
    Rigidbody& Body() const { return *player->rigidbody; }
    void PlaceEnemy(float x, float y = 0) const { PlaceAt(*enemy, x, y); }
    void PlacePlayer(float x, float y = 0) const { PlaceAt(*player, x, y); }

    GameManager* gm = nullptr;
    Player* player = nullptr;
    Enemy* enemy = nullptr;

private:
    // A standing fighter is pinned to where it last came to rest: moving one moves its pin too.
    static void PlaceAt(Fighter& f, float x, float y) {
        f.transform().SetPosition({x, y, 0});
        f.firstPosition = f.transform().position();
    }

    void RegisterFighter(const std::string& name, bool local) {
        auto controller = graph_;
        auto clipSet = clips_;
        world->templates.Register({name, [=](World& w) -> GameObject& {
                                       GameObject& o = BuildFighterBody(w, name, local, {1, 2, 1}, controller, clipSet);
                                       GameObject& attack = w.CreateObject("BoxAttack", &o);
                                       attack.layer = local ? 9 : 11;
                                       attack.AddComponent<BoxCollider>().size = {0.6f, 0.6f, 0.6f};
                                       attack.transform().localPosition = {0, 0, 0.8f};
                                       attack.SetActive(false);
                                       // The guard zone reaches 3 units toward the other side.
                                       GameObject& defender = w.CreateObject("BoxDefender", &o);
                                       defender.tag = local ? "BoxDefenderPlayer" : "BoxDefenderEnemy";
                                       defender.layer = local ? 10 : 12;
                                       auto& zone = defender.AddComponent<BoxCollider>();
                                       zone.isTrigger = true;
                                       zone.size = {3, 2, 1};
                                       defender.transform().localPosition = {local ? 1.5f : -1.5f, 0, 0};
                                       defender.SetActive(false);
                                       GameObject& damaged = w.CreateObject("BoxDamaged", &o);
                                       damaged.tag = local ? "BoxDamagedPlayer" : "BoxDamagedEnemy";
                                       damaged.SetActive(false);
                                       if (local) o.AddComponent<Player>();
                                       else o.AddComponent<Enemy>();
                                       return o;
                                   }});
    }

    std::shared_ptr<const AnimatorController> graph_;
    std::shared_ptr<const ClipSet> clips_;
};

}  // namespace kestrune::test
