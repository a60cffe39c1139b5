// What the headless fight fixtures of the fighter, match and computer-opponent tests share: a quiet
// World whose controllers answer calls between frames, 1/60 s frames, the sixteen parameters of a
// fighter graph, and the body, boxes and controllers of a plain test fighter template.
// Depends on the platform World and animator, the content scene set-up and the fighter components.
#pragma once

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "ai/ai.h"
#include "scenes/gameplay_scene.h"
#include "fighters/enemy.h"
#include "fighters/list_combo.h"
#include "fighters/player.h"
#include "fighters/status_character.h"
#include "platform/animator.h"
#include "platform/animator_library.h"
#include "platform/collider.h"
#include "platform/rigidbody.h"
#include "platform/internal/scenario_runner.h"
#include "platform/world.h"

namespace kestrune::test {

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

// What every fixture starts from: in-memory preferences and no log echo, a scope so calls between
// frames (clicks, notices, operations) find this World's controllers as inside a frame, frames of
// kFrame, and scenario lines whose failures go to `report`.
struct FixtureWorld {
    FixtureWorld() {
        WorldSettings settings;
        settings.echoLog = false;
        world = std::make_unique<World>(Prefs::InMemory(), settings);
        scope = std::make_unique<World::Scope>(*world);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Step(kFrame);
    }
    void Seconds(float s) { Frames(int(s * 60.0f + 0.5f)); }
    bool Run(const std::string& lines) {
        ScenarioRunner runner(*world, report);
        return runner.RunText(lines, "inline");
    }

    std::unique_ptr<World> world;
    std::unique_ptr<World::Scope> scope;
    std::ostringstream report;
};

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
    world.templates.Register({name, [=](World& w) -> GameObject& {
                                  GameObject& o = BuildFighterBody(w, name, local, {0.7f, 1.9f, 0.7f}, controller,
                                                                   clips);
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
}

}  // namespace kestrune::test
