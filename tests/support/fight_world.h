// The one headless fight World of the fighter, match, computer-opponent and front-end tests: a
// quiet World whose controllers answer calls between frames, 1/60 s frames, scenario lines, and a
// "Gameplay" scene built from small test fighters with known clips, so every number a test reads
// is known. Three casts of fighters:
//   Bare      no scene at all: the quiet World for tests that build their own.
//   Standing  16 plain fighters per side that only stand (an Idle and a Die state), 7 empty
//             stages; nothing is loaded (the match and front-end tests load what they need).
//   Hits      one plain fighter per side with light reactions 0.4 s (Hit(0) at the start), Block
//             0.35 s with Hit(1), a 1 s knockdown, the defense skill's two events and a 1.6 s Die,
//             no floor or gravity; "Gameplay" loaded, the opening held, the computer opponent off.
//   Local     fighters with attack, guard and damage boxes whose attacks, Skill and Gaurd last
//             1 s; "Gameplay" loaded and, unless asked to keep it, the opening released.
// Every test fighter carries a NoticeRecorder, the listener that records the notices the engine
// delivers to it (trigger and collision contacts, animation events) in order.
// Depends on the platform World and animator, the scene set-up and the fighter components.
#pragma once

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "ai/ai.h"
#include "content/event_vocabulary.h"
#include "fighters/enemy.h"
#include "fighters/list_combo.h"
#include "fighters/player.h"
#include "fighters/status_character.h"
#include "match/camera_follow.h"
#include "match/game_manager.h"
#include "platform/animator.h"
#include "platform/animator_library.h"
#include "platform/collider.h"
#include "platform/collision.h"
#include "platform/internal/scenario_runner.h"
#include "platform/reflect.h"
#include "platform/rigidbody.h"
#include "platform/world.h"
#include "scenes/flow_scenes.h"
#include "scenes/game_types.h"
#include "scenes/gameplay_scene.h"
#include "support/shared_sounds.h"

namespace kestrune::test {

// Records, in order, what the engine tells the object it sits on: "TriggerEnter NAME",
// "TriggerExit NAME", "CollisionEnter NAME", "CollisionExit NAME" (NAME: the other object) and
// every fighter animation event as "Hit 0", "Stop", "SetTimeScale 0.35" ... It answers each event
// of the fighters' vocabulary, so it hears what the clips call.
class NoticeRecorder final : public Behaviour {
    KESTRUNE_COMPONENT(NoticeRecorder)
public:
    std::vector<std::string> notices;

    void OnTriggerEnter(Collider& other) override { notices.push_back("TriggerEnter " + other.gameObject().name); }
    void OnTriggerExit(Collider& other) override { notices.push_back("TriggerExit " + other.gameObject().name); }
    void OnCollisionEnter(const Collision& c) override { notices.push_back("CollisionEnter " + Other(c)); }
    void OnCollisionExit(const Collision& c) override { notices.push_back("CollisionExit " + Other(c)); }
    // How many recorded notices begin with `prefix` ("Hit", "TriggerEnter BoxAttack").
    int Count(std::string_view prefix) const {
        int n = 0;
        for (const std::string& notice : notices) n += notice.rfind(prefix, 0) == 0;
        return n;
    }

private:
    static std::string Other(const Collision& c) { return c.gameObject ? c.gameObject->name : std::string(); }
};

inline const TypeInfo& NoticeRecorder::StaticType() {
    static const TypeInfo t = [] {
        std::vector<OperationInfo> events;
        for (const EventSignature& e : FighterEventVocabulary()) {
            OperationInfo op;
            op.name = e.name;
            op.arg = e.arg == EventArg::Int     ? OperationInfo::Arg::Int
                     : e.arg == EventArg::Float ? OperationInfo::Arg::Float
                                                : OperationInfo::Arg::None;
            op.call = [name = std::string(e.name)](Component& c, const Value& v) {
                static_cast<NoticeRecorder&>(c).notices.push_back(v.kind == Value::Kind::Null ? name
                                                                                              : name + " " + ToText(v));
            };
            events.push_back(std::move(op));
        }
        return DefineType<NoticeRecorder, Behaviour>("NoticeRecorder", {}, std::move(events));
    }();
    return t;
}

constexpr float kFrame = 1.0f / 60.0f;

// A fighter graph: the sixteen parameters every fighter's state machine has, then `rest` (the
// members after "parameters", without the opening brace).
inline std::string FighterGraph(std::string_view rest) {
    std::string graph = R"({
  "parameters": [ {"name": "Run", "type": "bool"}, {"name": "Walk Back", "type": "bool"},
    {"name": "Attack1", "type": "bool"}, {"name": "Attack2", "type": "bool"}, {"name": "Attack3", "type": "bool"},
    {"name": "Attack4", "type": "bool"}, {"name": "Attack5", "type": "bool"}, {"name": "Attack6", "type": "bool"},
    {"name": "Attack7", "type": "bool"}, {"name": "Attack8", "type": "bool"}, {"name": "Attack9", "type": "bool"},
    {"name": "Skill", "type": "bool"}, {"name": "Evade", "type": "bool"}, {"name": "Step Back", "type": "bool"},
    {"name": "Gaurd", "type": "bool"}, {"name": "DefenseSkill", "type": "bool"} ],)";
    graph += rest;
    return graph;
}

// One text for the animator library: its name, the JSON and where the errors say it came from.
struct AnimationText {
    const char* name;
    std::string_view json;
    const char* source;
};

// Loads the texts in order, stopping at the first that fails; a failure fails the test with the
// library's first error.
inline void LoadAnimation(AnimatorControllerLibrary& library, std::initializer_list<AnimationText> texts) {
    bool loaded = true;
    for (const AnimationText& t : texts) {
        loaded = library.LoadText(t.name, t.json, t.source);
        if (!loaded) break;
    }
    EXPECT_TRUE(loaded) << (library.errors().empty() ? "" : library.errors().front());
}

// An empty stage template `name` with the look `profile`, added to the scene set-up.
inline void AddEmptyStage(World& world, GameplaySceneSetup& setup, const std::string& name,
                          const PostProcessProfile& profile = PostProcessProfile{}) {
    world.templates.Register({name, [name](World& w) -> GameObject& { return w.CreateObject(name); }});
    setup.stageTemplates.push_back(name);
    setup.stageProfiles.push_back(profile);
}

// The body every test fighter has: its side's tag, layer and start x, a body without gravity, a
// box collider of `size`, the animator, the stats, the follow-ups 0 -> {1} and 1 -> {2} and the
// child "RootPosition". The boxes and the controllers are the fixture's.
inline GameObject& BuildFighterBody(World& w, const std::string& name, bool local, Vector3 size,
                                    const std::shared_ptr<const AnimatorController>& controller,
                                    const std::shared_ptr<const ClipSet>& clips) {
    GameObject& o = w.CreateObject(name);
    o.tag = local ? "Player" : "Enemy";
    o.layer = local ? 10 : 12;
    o.transform().localPosition = {local ? -3.0f : 3.0f, 0, 0};
    auto& body = o.AddComponent<Rigidbody>();
    body.useGravity = false;
    body.freezeRotation = true;
    o.AddComponent<BoxCollider>().size = size;
    o.AddComponent<Animator>().SetController(controller, clips);
    o.AddComponent<StatusCharacter>();
    auto& combos = o.AddComponent<ListCombo>();
    combos.from0 = {1};
    combos.from1 = {2};
    w.CreateObject("RootPosition", &o);
    return o;
}

// A plain fighter template `name`: the body, the three boxes inactive and without colliders, and
// the side's controller (the opponent with its computer opponent switched off).
inline void RegisterPlainFighter(World& world, const std::string& name, bool local,
                                 std::shared_ptr<const AnimatorController> controller,
                                 std::shared_ptr<const ClipSet> clips) {
    world.templates.Register(
        {name, [=](World& w) -> GameObject& {
             GameObject& o = BuildFighterBody(w, name, local, {0.7f, 1.9f, 0.7f}, controller, clips);
             for (const char* box : {"BoxAttack", "BoxDefender", "BoxDamaged"})
                 w.CreateObject(box, &o).SetActive(false);
             o.AddComponent<NoticeRecorder>();
             if (local) {
                 o.AddComponent<Player>();
             } else {
                 o.AddComponent<Enemy>();
                 o.AddComponent<AI>().SetEnabled(false);
             }
             return o;
         }});
}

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

constexpr int kCharacters = 16;
constexpr int kStages = 7;

inline const std::string kStandingGraph = FighterGraph(R"(
  "defaultState": "Idle",
  "states": [ {"name": "Idle", "loop": true}, {"name": "Die"} ],
  "transitions": []
})");
inline const char* kStandingClips = R"({ "clips": { "Idle": {"length": 1.0}, "Die": {"length": 1.5} } })";

enum class FightKind { Bare, Standing, Hits, Local };

class FightWorld {
public:
    // Bare is the quiet World alone; Standing registers the scenes and loads nothing; Hits and
    // Local load "Gameplay" in `mode` (Local releases the opening unless `keepOpening`).
    explicit FightWorld(FightKind kind = FightKind::Standing, const std::string& mode = "VersusComputer",
                        bool keepOpening = false) {
        WorldSettings settings;
        settings.echoLog = false;
        world = std::make_unique<World>(Prefs::InMemory(), settings);
        scope = std::make_unique<World::Scope>(*world);
        if (kind == FightKind::Bare) return;
        world->types.Register(NoticeRecorder::StaticType());
        AnimatorControllerLibrary library;
        if (kind == FightKind::Standing) {
            LoadAnimation(
                library, {{"standing", kStandingGraph, "test graph"}, {"standingClips", kStandingClips, "test clips"}});
            graph = library.FindController("standing");
            clips = library.FindClips("standingClips");
        } else if (kind == FightKind::Hits) {
            LoadAnimation(library, {{"hitGraph", kHitGraph, "test graph"},
                                    {"hitOpponentGraph", kHitOpponentGraph, "test opponent graph"},
                                    {"hitClips", kHitClips, "test clips"}});
            graph = library.FindController("hitGraph");
            opponentGraph = library.FindController("hitOpponentGraph");
            clips = library.FindClips("hitClips");
        } else {
            LoadAnimation(library, {{"fight", kFightGraph, "test graph"}, {"fightClips", kFightClips, "test clips"}});
            graph = library.FindController("fight");
            clips = library.FindClips("fightClips");
        }
        RegisterGameTypes(*world);
        RegisterFlowScenes(*world, {SharedSounds(), nullptr});
        GameplaySceneSetup setup;
        if (kind == FightKind::Hits) {
            CharacterSheet sheet;
            sheet.name = "Tester";
            sheet.style = "known clips";
            sheet.weapon = "none";
            sheet.combos[0] = {1};
            sheet.combos[1] = {2};
            setup.characters.push_back(sheet);
            RegisterPlainFighter(*world, "HitPlayer", true, graph, clips);
            RegisterPlainFighter(*world, "HitEnemy", false, opponentGraph, clips);
            setup.localTemplates.push_back("HitPlayer");
            setup.opponentTemplates.push_back("HitEnemy");
            AddEmptyStage(*world, setup, "HitStage");
        } else {
            if (kind == FightKind::Local) {
                RegisterLocalFighter("LocalTester", true);
                RegisterLocalFighter("OpponentTester", false);
            }
            for (int i = 0; i < kCharacters; ++i) {
                CharacterSheet sheet;
                sheet.name = "Tester " + std::to_string(i);
                sheet.style = kind == FightKind::Local ? "test" : "stands still";
                sheet.weapon = "none";
                sheet.combos[0] = {1};
                if (kind == FightKind::Standing) {
                    sheet.combos[0] = {1, 5};
                    sheet.combos[1] = {2};
                    sheet.combos[2] = {10};
                    sheet.combos[5] = {9};
                }
                setup.characters.push_back(sheet);
                if (kind == FightKind::Local) {
                    setup.localTemplates.push_back("LocalTester");
                    setup.opponentTemplates.push_back("OpponentTester");
                } else {
                    std::string localName = "TestPlayer" + std::to_string(i);
                    std::string opponentName = "TestEnemy" + std::to_string(i);
                    RegisterPlainFighter(*world, localName, true, graph, clips);
                    RegisterPlainFighter(*world, opponentName, false, graph, clips);
                    setup.localTemplates.push_back(localName);
                    setup.opponentTemplates.push_back(opponentName);
                }
            }
            for (int i = 0; i < kStages; ++i) {
                PostProcessProfile look;
                look.bloom.active = kind == FightKind::Standing && i % 2 == 0;
                AddEmptyStage(*world, setup,
                              (kind == FightKind::Local ? "FightStage" : "TestStage") + std::to_string(i), look);
            }
        }
        std::string openingError;
        if (!LoadCameraOpening(KESTRUNE_SOURCE_DIR "/data", setup, openingError)) ADD_FAILURE() << openingError;
        setup.sounds = SharedSounds();
        RegisterGameplayScene(*world, setup);
        if (kind == FightKind::Standing) return;

        world->prefs.SetString("ModeGame", mode);
        if (kind == FightKind::Hits) {
            Prefs& p = world->prefs;
            p.SetInt("MainIDSkin", 0);
            p.SetInt("Enemy", 0);
            p.SetInt("Stage", 0);
            p.SetInt("LevelAI", 3);
        }
        world->LoadSceneNow("Gameplay");
        GameManager* g = world->GetInstance<GameManager>();
        EXPECT_NE(g, nullptr);
        if (!g) return;
        EXPECT_TRUE(g->player && g->enemy);
        if (kind == FightKind::Hits) {
            HoldOpening();
            Frames(1);
            // The match controller switches the computer opponent on; the tests that want it say so.
            if (AI* ai = enemy().GetComponent<AI>()) ai->SetEnabled(false);
            return;
        }
        Frames(1);
        if (keepOpening) return;
        ReleaseOpening();
        Frames(1);  // the attack panel is shown again
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Step(kFrame);
    }
    void Seconds(float s) { Frames(int(s * 60.0f + 0.5f)); }
    // Scenario lines; their failures go to `report`.
    bool Run(const std::string& lines) {
        ScenarioRunner runner(*world, report);
        return runner.RunText(lines, "inline");
    }

    GameManager& gm() const { return *world->GetInstance<GameManager>(); }
    Player& player() const { return *gm().player; }
    Enemy& enemy() const { return *gm().enemy; }
    NoticeRecorder& notices(const Fighter& f) const { return *f.gameObject().GetComponent<NoticeRecorder>(); }
    StatusCharacter& stats(Fighter& f) const { return *f.statusCharacter; }
    std::string State(const Fighter& f) const { return f.animator->GetCurrentStateInfo(0).name; }
    std::string State() const { return State(player()); }
    Animator& PlayerAnimator() const { return *player().animator; }
    Animator& EnemyAnimator() const { return *enemy().animator; }
    bool Param(const char* name) const { return player().animator->GetBool(name); }
    void SetParam(const char* name, bool value) const { player().animator->SetBool(name, value); }
    StatusCharacter& Stats() const { return *player().statusCharacter; }
    ListCombo& Combos() const { return *player().listCombo; }
    Rigidbody& Body() const { return *player().rigidbody; }
    void PlaceEnemy(float x, float y = 0) const { PlaceAt(enemy(), x, y); }
    void PlacePlayer(float x, float y = 0) const { PlaceAt(player(), x, y); }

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
    // What the match controller does at "FIGHT!!!", without waiting 4.1 s for it.
    void ReleaseOpening() {
        gm().timeStart = 5;  // the announcements are over
        gm().statusGame = StatusGame::Playing;
        if (CameraFollow* camera = gm().FightCamera()) camera->isReadyCamera = false;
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

    std::unique_ptr<World> world;
    std::unique_ptr<World::Scope> scope;
    std::ostringstream report;
    std::shared_ptr<const AnimatorController> graph, opponentGraph;
    std::shared_ptr<const ClipSet> clips;

private:
    // A standing fighter is pinned to where it last came to rest: moving one moves its pin too.
    static void PlaceAt(Fighter& f, float x, float y) {
        f.transform().SetPosition({x, y, 0});
        f.firstPosition = f.transform().position();
    }

    void RegisterLocalFighter(const std::string& name, bool local) {
        auto controller = graph;
        auto clipSet = clips;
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
                                       o.AddComponent<NoticeRecorder>();
                                       if (local) o.AddComponent<Player>();
                                       else o.AddComponent<Enemy>();
                                       return o;
                                   }});
    }
};

}  // namespace kestrune::test
