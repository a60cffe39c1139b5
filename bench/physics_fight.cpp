// Physics cost of one fight: a floor, two fighters (a solid body with attack, damage and defender
// boxes as children, on the game's layers 9..12, facing shown by a negative scale z) and one
// thrown weapon, stepped 10,000 times. The fighters run, lunge, get knocked back, switch and
// animate their boxes, flip their facing and pass through each other while evading; the weapon
// spins and flies by position. Goal: under 10 us per fixed step.
// Usage: bench_physics_fight [STEPS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/collider.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/rigidbody.h"
#include "platform/world.h"

using namespace kestrune;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 0.02f;

// Counts the notices a fighter hears, as the fighters' own handlers would look at them.
class NoticeCounter : public Behaviour {
    KESTRUNE_COMPONENT(NoticeCounter)
public:
    long enters = 0, stays = 0, exits = 0, collisions = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerStay(Collider&) override { ++stays; }
    void OnTriggerExit(Collider&) override { ++exits; }
    void OnCollisionEnter(const Collision&) override { ++collisions; }
};

const TypeInfo& NoticeCounter::StaticType() {
    static const TypeInfo t = DefineType<NoticeCounter, Behaviour>("NoticeCounter", {});
    return t;
}

struct Fighter {
    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    GameObject* attack = nullptr;    // solid lunge box
    GameObject* damage = nullptr;    // trigger: the hit
    GameObject* defender = nullptr;  // trigger: the guard window
    NoticeCounter* notices = nullptr;
    bool player = true;
};

GameObject& Child(World& w, GameObject& parent, const char* name, const char* tag, int layer, Vector3 offset,
                  Vector3 size, bool trigger) {
    GameObject& o = w.CreateObject(name, &parent);
    o.tag = tag;
    o.layer = layer;
    o.transform().localPosition = offset;
    auto& box = o.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = trigger;
    o.SetActive(false);
    return o;
}

Fighter MakeFighter(World& w, bool player, float x) {
    Fighter f;
    f.player = player;
    GameObject& root = w.CreateObject(player ? "Player" : "Enemy");
    root.tag = player ? "Player" : "Enemy";
    root.layer = player ? 10 : 12;
    root.transform().localPosition = {x, 1, 0};
    // Turned so that local z is world x; the sign of scale z shows the facing.
    root.transform().SetLocalEulerAngles({0, 90, 0});
    root.transform().localScale = {1, 1, 1};
    f.root = &root;
    f.body = &root.AddComponent<Rigidbody>();
    f.body->freezeRotation = true;
    root.AddComponent<BoxCollider>().size = {0.6f, 2, 0.8f};
    f.notices = &root.AddComponent<NoticeCounter>();
    f.attack = &Child(w, root, "BoxAttack", "Untagged", player ? 9 : 11, {0, 0.2f, 0.7f}, {0.4f, 0.4f, 0.6f}, false);
    f.damage = &Child(w, root, "BoxDamaged", player ? "BoxDamagedPlayer" : "BoxDamagedEnemy", player ? 10 : 12,
                      {0, 0.3f, 0.6f}, {0.5f, 0.6f, 0.9f}, true);
    f.defender = &Child(w, root, "BoxDefender", player ? "BoxDefenderPlayer" : "BoxDefenderEnemy", player ? 10 : 12,
                        {0, 0, 0.9f}, {0.6f, 1.8f, 1.4f}, true);
    return f;
}

struct Fight {
    World world;
    Fighter player, enemy;
    GameObject* weapon = nullptr;
    float weaponX = 0;

    Fight() {
        world.log.SetEcho(false);
        GameObject& floor = world.CreateObject("Floor");
        floor.transform().localPosition = {0, -0.5f, 0};
        floor.AddComponent<BoxCollider>().size = {40, 1, 4};
        player = MakeFighter(world, true, -2);
        enemy = MakeFighter(world, false, 2);
        weapon = &world.CreateObject("ThrowWeapon");
        weapon->tag = "ThrowWeaponPlayer";
        weapon->layer = 9;
        auto& rb = weapon->AddComponent<Rigidbody>();
        rb.isKinematic = true;
        auto& box = weapon->AddComponent<BoxCollider>();
        box.size = {0.2f, 0.6f, 0.6f};
        box.isTrigger = true;
    }

    // What the fighters' fixed steps and animation tracks do to the physics in one step.
    void Drive(int step) {
        float px = player.root->transform().position().x, ex = enemy.root->transform().position().x;
        DriveFighter(player, step, px < ex ? 1 : -1, px);
        DriveFighter(enemy, step + 50, ex < px ? 1 : -1, ex);
        // Evade: the pair passes through for a while, then collides again.
        if (step % 200 == 150) {
            world.physics().IgnoreLayerCollision(10, 12);
            world.physics().IgnoreLayerCollision(10, 11);
        } else if (step % 200 == 170) {
            world.physics().IgnoreLayerCollision(10, 12, false);
            world.physics().IgnoreLayerCollision(10, 11, false);
        }
        // The thrown weapon spins about its own x axis and flies by position.
        weaponX += kStep * 5;
        if (weaponX > 8) weaponX = -8;
        weapon->transform().SetPosition({weaponX, 1.2f, 0});
        weapon->transform().Rotate({50 * kStep, 0, 0});
    }

    void DriveFighter(Fighter& f, int step, int direction, float x) {
        Transform& t = f.root->transform();
        // Facing: the template's scale z sign (the enemy's template is mirrored).
        float wanted = f.player ? float(direction) : float(-direction);
        if (t.localScale.z != wanted) t.localScale.z = wanted;
        float facing = float(direction);
        int phase = step % 100;
        Vector3 v = f.body->velocity();
        if (phase < 30) f.body->SetVelocity({(f.player ? 20.0f : 7.5f) * facing, v.y, 0});
        else if (phase == 30) f.body->AddForce({700 * facing, 0, 0});
        else if (phase == 40) f.body->SetVelocity({0, v.y, 0});
        else if (phase == 60) f.body->AddForce({-2000 * facing, 0, 0});
        else if (phase >= 70 && phase < 90) f.body->SetVelocity({-(f.player ? 5.0f : 3.0f) * facing, v.y, 0});
        f.defender->SetActive(phase >= 20 && phase < 40);
        f.attack->SetActive(phase >= 30 && phase < 40);
        f.damage->SetActive(phase >= 32 && phase < 38);
        if (f.attack->activeSelf()) f.attack->transform().localPosition.z = 0.5f + 0.05f * float(phase - 30);
        if (f.damage->activeSelf()) f.damage->GetComponent<BoxCollider>()->size.z = 0.6f + 0.1f * float(phase - 32);
        // The arena's edge: the game would never let a fighter leave it.
        if (x < -10 || x > 10) t.SetPosition({std::clamp(x, -10.0f, 10.0f), t.position().y, 0});
    }
};

// Drives the fight from FixedUpdate, so World::Step runs the whole frame around the physics.
class FightDriver : public Behaviour {
    KESTRUNE_COMPONENT(FightDriver)
public:
    Fight* fight = nullptr;
    int step = 0;
    void FixedUpdate() override { fight->Drive(step++); }
};

const TypeInfo& FightDriver::StaticType() {
    static const TypeInfo t = DefineType<FightDriver, Behaviour>("FightDriver", {});
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    int steps = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (steps <= 0) {
        std::fprintf(stderr, "usage: bench_physics_fight [STEPS > 0]\n");
        return 1;
    }

    // Physics::Step alone, each step timed, after the step's writes.
    Fight direct;
    for (int i = 0; i < 200; ++i) {  // warm-up: every box has been built once
        direct.Drive(i);
        direct.world.physics().Step(kStep);
    }
    std::vector<double> us;
    us.reserve(size_t(steps));
    for (int i = 0; i < steps; ++i) {
        direct.Drive(200 + i);
        auto t0 = Clock::now();
        direct.world.physics().Step(kStep);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    double mean = 0;
    for (double u : us) mean += u;
    mean /= double(us.size());
    std::vector<double> sorted = us;
    std::sort(sorted.begin(), sorted.end());

    // The same fight through World::Step, one fixed step a frame: the frame around the physics.
    Fight framed;
    framed.world.CreateObject("Driver").AddComponent<FightDriver>().fight = &framed;
    for (int i = 0; i < 200; ++i) framed.world.Step(kStep);
    auto start = Clock::now();
    for (int i = 0; i < steps; ++i) framed.world.Step(kStep);
    double frameUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / steps;

    const Fighter& p = direct.player;
    std::printf("steps %d; player heard %ld enters, %ld stays, %ld exits, %ld collisions; at x %.3f\n", steps,
                p.notices->enters, p.notices->stays, p.notices->exits, p.notices->collisions,
                p.root->transform().position().x);
    std::printf("physics_step_median: %.2f us\n", sorted[sorted.size() / 2]);
    std::printf("physics_step_p99: %.2f us\n", sorted[sorted.size() * 99 / 100]);
    std::printf("fight_frame: %.2f us\n", frameUs);
    std::printf("physics_step: %.2f us\n", mean);
    std::printf("peak_memory: %ld KiB\n", bench::PeakResidentKiB());
    return 0;
}
