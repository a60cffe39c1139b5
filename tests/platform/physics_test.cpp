// Physics: forces over one step, trigger and collision notices, the layer matrix, kinematic
// triggers, solid contacts, transform writes, facing flips and determinism. Frames are 0.02 s
// here, so every World::Step runs exactly one fixed step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/collider.h"
#include "platform/collision.h"
#include "platform/physics.h"
#include "platform/rigidbody.h"
#include "world_fixture.h"

namespace kestrune::test {
namespace {

using Journal = std::vector<std::string>;
constexpr float kStep = 0.02f;

// Writes "<object>.<notice>:<other object>" for every physics notice its object receives.
class Probe : public Behaviour {
    // Declares the StaticType that is defined below the class, where the type is registered with
    // Behaviour as its base.
    KESTRUNE_COMPONENT(Probe)
public:
    // Not owned. While it is null the probe still runs its callbacks but records nothing, and the
    // journal has to stay alive for as long as the world is stepped.
    Journal* journal = nullptr;
    // Runs after the notice is written, so the journal holds the enter line even when the callback
    // destroys the other object.
    std::function<void(Collider&)> onTriggerEnter;
    std::function<void()> onUpdate;
    // A copy of the latest hit, overwritten by each new one. An ending contact leaves it as it
    // was, so a test can read it after the steps are done.
    Collision lastCollision;

    void Note(const char* notice, const GameObject& other) {
        if (journal) journal->push_back(gameObject().name + "." + notice + ":" + other.name);
    }
    void Update() override {
        if (onUpdate) onUpdate();
    }
    void OnTriggerEnter(Collider& other) override {
        Note("enter", other.gameObject());
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerStay(Collider& other) override { Note("stay", other.gameObject()); }
    void OnTriggerExit(Collider& other) override { Note("exit", other.gameObject()); }
    void OnCollisionEnter(const Collision& c) override {
        lastCollision = c;
        Note("hit", *c.gameObject);
    }
    void OnCollisionExit(const Collision& c) override { Note("part", *c.gameObject); }
};

// The function-local static is built on the first call, and later calls return a reference to that
// same object.
const TypeInfo& Probe::StaticType() {
    static const TypeInfo t = DefineType<Probe, Behaviour>("Probe", {});
    return t;
}

// Notices reach the journal only from objects passed through here. Several tests leave a child box
// or a zone unlistened on purpose, which keeps its side out of the expected lines.
Probe& Listen(GameObject& o, Journal& j) {
    auto& p = o.AddComponent<Probe>();
    p.journal = &j;
    return p;
}

// The size is in the object's local units. A box on a child without a Rigidbody counts as part of
// the parent's body, which the fist test checks through attachedRigidbody.
BoxCollider& Box(GameObject& o, Vector3 size, bool trigger = false) {
    auto& b = o.AddComponent<BoxCollider>();
    b.size = size;
    b.isTrigger = trigger;
    return b;
}

// The position is local, so with a parent it is an offset from it: a child at 1.2 under a parent
// at 2 would sit at 3.2.
GameObject& Object(World& w, const char* name, Vector3 position, int layer = 0, GameObject* parent = nullptr) {
    GameObject& o = w.CreateObject(name, parent);
    o.transform().localPosition = position;
    o.layer = layer;
    return o;
}

// Gravity is off, so a body moves only by what the test applies, and rotation is frozen, so an
// off-centre contact cannot tilt a box and shift its edges. Tests that need weight switch gravity
// back on.
Rigidbody& Body(GameObject& o, bool kinematic = false) {
    auto& rb = o.AddComponent<Rigidbody>();
    rb.isKinematic = kinematic;
    rb.useGravity = false;
    rb.freezeRotation = true;
    return rb;
}

// Matches whole lines, so "a.hit:b" does not count "a.hit:body".
int Count(const Journal& j, const std::string& line) { return int(std::count(j.begin(), j.end(), line)); }

TEST(Physics, ForceActsOverOneStepAndGravityScales) {
    struct Case {
        float mass;
        Vector3 force;
        bool useGravity;
        float gravityScale;
        // Velocity gained is force * 0.02 / mass: 700 gives 14 at mass 1 and 7 at mass 2. Third
        // row: 50 * 0.02 / 0.5 = 2 upwards, less 9.81 * 0.02 = 0.1962 of gravity, which mass does
        // not change. The last row doubles that through gravityScale.
        float vx, vy;  // after the one step the force acts in
    } cases[] = {
        {1, {700, 0, 0}, false, 1, 14, 0},
        {2, {700, 0, 0}, false, 1, 7, 0},
        {0.5f, {-100, 50, 0}, true, 1, -4, 2 - 0.1962f},
        {1, {0, 0, 0}, true, 2, 0, -0.3924f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mass " + std::to_string(c.mass) + " force x " + std::to_string(c.force.x));
        World w;
        GameObject& o = Object(w, "body", {0, 0, 0});
        Rigidbody& rb = Body(o);
        rb.mass = c.mass;
        rb.useGravity = c.useGravity;
        rb.gravityScale = c.gravityScale;
        rb.AddForce(c.force);
        w.Step(kStep);
        EXPECT_NEAR(rb.velocity().x, c.vx, 1e-4f);
        EXPECT_NEAR(rb.velocity().y, c.vy, 1e-4f);
        EXPECT_EQ(rb.velocity().z, 0);
        // No force is added before this step, so x must hold its value while gravity adds its
        // share once more: the third row goes from 1.8038 to 1.6076.
        w.Step(kStep);
        EXPECT_NEAR(rb.velocity().x, c.vx, 1e-4f) << "the force lasts one step only";
        EXPECT_NEAR(rb.velocity().y, c.vy + (c.useGravity ? -9.81f * c.gravityScale * kStep : 0), 1e-4f);
    }
}

TEST(Physics, TriggerSwitchedOnInsideABodyEntersStaysAndExits) {
    Journal j;
    World w;
    GameObject& attacker = Object(w, "attacker", {0, 0, 0}, 10);
    Body(attacker, true);
    Box(attacker, {1, 2, 1});
    Listen(attacker, j);
    // The box covers x 0.8 to 1.6 and the target 1.5 to 2.5, so they overlap by 0.1. The
    // attacker's own box ends at 0.5 and touches nothing, which leaves the trigger pair as the
    // only source of notices.
    GameObject& box = Object(w, "box", {1.2f, 0, 0}, 9, &attacker);
    BoxCollider& boxCollider = Box(box, {0.8f, 0.5f, 1}, true);
    Listen(box, j);
    // Switched off before the first step, so the overlap exists from the start but must stay
    // silent until activation.
    box.SetActive(false);
    GameObject& target = Object(w, "target", {2, 0, 0}, 12);
    Body(target);
    Box(target, {1, 2, 1});
    Listen(target, j);

    w.Step(kStep);
    EXPECT_TRUE(j.empty());
    box.SetActive(true);
    w.Step(kStep);
    // The box's side first (it was created first): its body's object, then the box itself.
    EXPECT_EQ(j, (Journal{"attacker.enter:target", "box.enter:target", "target.enter:box"}));
    // The journal is not cleared between the next two steps, so the stay lines must appear once
    // per step and in the same order both times.
    j.clear();
    w.Step(kStep);
    w.Step(kStep);
    EXPECT_EQ(j, (Journal{"attacker.stay:target", "box.stay:target", "target.stay:box", "attacker.stay:target",
                          "box.stay:target", "target.stay:box"}));
    j.clear();
    box.SetActive(false);
    w.Step(kStep);
    EXPECT_EQ(j, (Journal{"attacker.exit:target", "target.exit:box"})) << "the inactive box hears nothing";
    j.clear();
    w.Step(kStep);
    EXPECT_TRUE(j.empty());

    box.SetActive(true);
    w.Step(kStep);
    EXPECT_EQ(Count(j, "target.enter:box"), 1) << "reactivated, it enters again";
    j.clear();
    // Disabling only the component leaves its object active, so the box hears its own exit here,
    // unlike after SetActive(false) above.
    boxCollider.SetEnabled(false);
    w.Step(kStep);
    EXPECT_EQ(j, (Journal{"attacker.exit:target", "box.exit:target", "target.exit:box"}));
}

TEST(Physics, IgnoredLayerPairStopsPushAndTriggersUntilRestored) {
    Journal j;
    World w;
    GameObject& runner = Object(w, "runner", {0, 0, 0}, 10);
    Rigidbody& runnerBody = Body(runner);
    Box(runner, {1, 1, 1});
    Listen(runner, j);
    // A trigger child without a listener. Its overlaps show up as "runner.enter:enemy", because
    // the parent's body is told, and as "enemy.enter:reach", because a trigger notice names the
    // collider's own object.
    Box(Object(w, "reach", {0, 0, 0}, 10, &runner), {1.6f, 0.6f, 1}, true);
    GameObject& enemy = Object(w, "enemy", {3, 0, 0}, 12);
    Rigidbody& enemyBody = Body(enemy);
    Box(enemy, {1, 1, 1});
    Listen(enemy, j);
    // Velocity is set again before each step, so a contact cannot slow the runner for good: 5 *
    // 0.02 moves it 0.1 per free step. holdEnemy clears the enemy's velocity so that speed from
    // earlier pushes does not carry it away.
    auto run = [&](float vx, int steps, bool holdEnemy) {
        for (int i = 0; i < steps; ++i) {
            runnerBody.SetVelocity({vx, 0, 0});
            if (holdEnemy) enemyBody.SetVelocity({});
            w.Step(kStep);
        }
    };
    auto x = [](GameObject& o) { return o.transform().position().x; };

    // The reach box touches the enemy's edge at 2.5 after about 17 steps and the solid box after
    // about 20, leaving the other half of the run for pushing.
    run(5, 40, false);
    EXPECT_EQ(Count(j, "runner.enter:enemy"), 1);
    EXPECT_EQ(Count(j, "enemy.enter:reach"), 1);
    EXPECT_EQ(Count(j, "runner.hit:enemy"), 1);
    EXPECT_EQ(Count(j, "enemy.hit:runner"), 1);
    EXPECT_GT(x(enemy), 3.5f) << "the runner pushes the enemy";
    // Two half widths add up to 1, so 0.97 allows 0.03 of sinking in. The later distance checks
    // use the same margin.
    EXPECT_GE(x(enemy) - x(runner), 0.97f);

    w.physics().IgnoreLayerCollision(10, 12);
    // Set as (10, 12) and read as (12, 10): the pair has no order.
    EXPECT_TRUE(w.physics().GetIgnoreLayerCollision(12, 10));
    j.clear();
    run(5, 1, true);
    EXPECT_EQ(j, (Journal{"runner.exit:enemy", "enemy.exit:reach", "runner.part:enemy", "enemy.part:runner"}))
        << "the contacts the matrix now forbids end at the next step";
    j.clear();
    // Sixty steps cover 6 units, enough to go from one unit behind the enemy to well past it.
    run(5, 60, true);
    EXPECT_TRUE(j.empty());
    EXPECT_GT(x(runner), x(enemy) + 1.5f) << "the runner passes through";

    w.physics().IgnoreLayerCollision(10, 12, false);
    EXPECT_FALSE(w.physics().GetIgnoreLayerCollision(10, 12));
    // The journal was just found empty, so the counts below start from zero without another clear.
    run(-5, 60, true);
    EXPECT_EQ(Count(j, "runner.enter:enemy"), 1);
    EXPECT_EQ(Count(j, "runner.hit:enemy"), 1);
    EXPECT_GE(x(runner) - x(enemy), 0.97f) << "blocked again, from the other side";

    // Layers are read at every step: an object moved to a layer the matrix still allows keeps
    // its contacts; moved back, it loses them.
    j.clear();
    w.physics().IgnoreLayerCollision(10, 12);
    // Changed together with the matrix and before any step, so no step sees the forbidden pair 10
    // and 12 and the running contacts survive.
    enemy.layer = 11;
    run(-5, 5, true);
    EXPECT_EQ(Count(j, "runner.part:enemy"), 0);
    EXPECT_EQ(Count(j, "runner.stay:enemy"), 5);
    enemy.layer = 12;
    run(-5, 1, true);
    EXPECT_EQ(Count(j, "runner.part:enemy"), 1);
    EXPECT_EQ(Count(j, "runner.exit:enemy"), 1);

    // Layer 31 is the highest valid one. Checking it afterwards shows that the rejected 32 was not
    // clamped onto it.
    w.physics().IgnoreLayerCollision(32, 10);
    EXPECT_TRUE(w.log.Contains("layer 32 is outside 0..31"));
    EXPECT_FALSE(w.physics().GetIgnoreLayerCollision(10, 31));
}

TEST(Physics, KinematicBodyMovedByPositionTriggersAndIsDestroyedSafely) {
    Journal j;
    World w;
    // The zone spans 1.5 to 2.5. The weapon, 0.2 to each side, enters it near x = 1.3 and leaves
    // near 2.7, long before it reaches the victim.
    GameObject& zone = Object(w, "zone", {2, 0, 0});  // static: no body at all
    Box(zone, {1, 1, 1}, true);
    Listen(zone, j);
    GameObject& victim = Object(w, "victim", {5, 0, 0}, 12);
    Body(victim);
    Box(victim, {1, 2, 1});
    Probe& victimProbe = Listen(victim, j);
    // Same place and size as the victim's solid box, so the weapon meets both in one step. Without
    // the destroy check that would give two enter notices and two reactions.
    Box(Object(w, "damage", {0, 0, 0}, 12, &victim), {1, 2, 1}, true);
    GameObject& weapon = Object(w, "weapon", {0, 0, 0}, 9);
    weapon.tag = "ThrowWeaponPlayer";
    Body(weapon, true);
    Box(weapon, {0.4f, 0.4f, 1}, true);
    Listen(weapon, j);
    // Turns false once the object is destroyed, which ends the loop below and keeps it from moving
    // a dead object.
    Ref<GameObject> weaponRef(&weapon);
    int reactions = 0;
    victimProbe.onTriggerEnter = [&](Collider& other) {
        if (!other.gameObject().CompareTag("ThrowWeaponPlayer")) return;
        ++reactions;
        // Called from inside the notice. The object lives until the end of the frame, so the
        // collider reference stays valid for the rest of the callback.
        w.Destroy(&other.gameObject());
    };

    // The weapon moves 0.1 per step and meets the victim's edge at 4.5 around step 43, so 60 steps
    // leave room and also bound the loop if no hit comes.
    for (int i = 1; i <= 60 && weaponRef; ++i) {
        weaponRef->transform().SetPosition({0.1f * i, 0, 0});
        w.Step(kStep);
    }
    EXPECT_FALSE(weaponRef) << "destroyed at the end of the frame of its first hit";
    EXPECT_EQ(Count(j, "zone.enter:weapon"), 1);
    EXPECT_EQ(Count(j, "weapon.enter:zone"), 1);
    EXPECT_EQ(Count(j, "zone.exit:weapon"), 1);
    // It met the victim's body and its damage box in the same step; once destroyed it takes
    // part in no further notice.
    EXPECT_EQ(reactions, 1);
    EXPECT_EQ(Count(j, "victim.enter:weapon"), 1);
    EXPECT_EQ(Count(j, "weapon.enter:victim"), 0);
    // Extra frames give a late exit notice the chance to appear before its absence is checked.
    StepFrames(w, 3);
    EXPECT_EQ(Count(j, "victim.exit:weapon"), 0) << "a destroyed collider leaves no exit to name it";
}

TEST(Physics, TwoDynamicBodiesPushedIntoEachOtherDoNotPass) {
    struct Case {
        const char* name;
        float velocityA, velocityB;  // set every step, as running fighters do
        float forceA, forceB;        // added every step
    } cases[] = {{"run velocities", 20, -7.5f, 0, 0}, {"pushing forces", 0, 0, 200, -200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal j;
        World w;
        // The floor's top is at y = 0, so bodies 2 high with their centre at 1 start out standing
        // on it.
        Box(Object(w, "floor", {0, -0.5f, 0}), {40, 1, 1});
        GameObject& a = Object(w, "a", {-1.5f, 1, 0}, 10);
        Rigidbody& ra = Body(a);
        ra.useGravity = true;
        Box(a, {1, 2, 1});
        Listen(a, j);
        GameObject& b = Object(w, "b", {1.5f, 1, 0}, 12);
        Rigidbody& rb = Body(b);
        rb.useGravity = true;
        Box(b, {1, 2, 1});
        Listen(b, j);
        // Starts above the initial distance of 3, so the first step replaces it. The distance is
        // signed: bodies that swapped sides would make it negative.
        float minGap = 10;
        for (int i = 0; i < 100; ++i) {
            // Only x is replaced. Keeping y preserves the effect of gravity and of the floor. In
            // the force case the velocity is left alone, so that the forces can build it up.
            if (c.velocityA != 0) ra.SetVelocity({c.velocityA, ra.velocity().y, 0});
            if (c.velocityB != 0) rb.SetVelocity({c.velocityB, rb.velocity().y, 0});
            ra.AddForce({c.forceA, 0, 0});
            rb.AddForce({c.forceB, 0, 0});
            w.Step(kStep);
            minGap = std::min(minGap, b.transform().position().x - a.transform().position().x);
        }
        EXPECT_GT(minGap, 0.3f) << "the first impact sinks in a little, no more";
        EXPECT_GE(b.transform().position().x - a.transform().position().x, 0.97f);
        // Exactly one hit over 100 steps also shows that the contact does not break and start
        // again under constant pressure.
        EXPECT_EQ(Count(j, "a.hit:b"), 1);
        EXPECT_EQ(Count(j, "b.hit:a"), 1);
        EXPECT_EQ(Count(j, "a.hit:floor"), 1);
        EXPECT_NEAR(a.transform().position().y, 1, 0.05f) << "standing on the floor";
    }
}

TEST(Physics, SolidChildBoxReportsToItsBodyAndLeavesWhenSwitchedOff) {
    Journal j;
    World w;
    GameObject& attacker = Object(w, "attacker", {0, 0, 0}, 10);
    Rigidbody& body = Body(attacker);
    Box(attacker, {1, 2, 1});
    Probe& attackerProbe = Listen(attacker, j);
    GameObject& fist = Object(w, "fist", {1, 0, 0}, 9, &attacker);
    // The fist reaches to x = 1.3 while the attacker's own box ends at 0.5, so only the fist can
    // touch the enemy, whose edge is at 2. At 0.04 per step that takes about 18 of the 30 steps.
    BoxCollider& fistBox = Box(fist, {0.6f, 0.4f, 1});
    GameObject& enemy = Object(w, "enemy", {2.5f, 0, 0}, 12);
    enemy.tag = "Enemy";
    BoxCollider& enemyBox = Box(enemy, {1, 2, 1});
    // The large mass keeps the enemy nearly still against the push.
    Body(enemy).mass = 100;
    Probe& enemyProbe = Listen(enemy, j);

    for (int i = 0; i < 30; ++i) {
        body.SetVelocity({2, 0, 0});
        w.Step(kStep);
    }
    // A collision notice names the body's object, hence "enemy.hit:attacker" although the fist
    // made the contact. The colliders checked next tell which box it was: collider is the other
    // side's, thisCollider the receiver's own.
    EXPECT_EQ(j, (Journal{"attacker.hit:enemy", "enemy.hit:attacker"}));
    EXPECT_EQ(attackerProbe.lastCollision.collider, &enemyBox);
    EXPECT_EQ(attackerProbe.lastCollision.thisCollider, &fistBox);
    EXPECT_EQ(enemyProbe.lastCollision.collider, &fistBox);
    EXPECT_EQ(enemyProbe.lastCollision.rigidbody, &body);
    EXPECT_EQ(fistBox.attachedRigidbody(), &body);
    j.clear();
    fist.SetActive(false);
    w.Step(kStep);
    EXPECT_EQ(j, (Journal{"attacker.part:enemy", "enemy.part:attacker"}));
}

TEST(Physics, PositionsWrittenDuringUpdateAreWhereTheNextStepStarts) {
    for (bool moveParent : {false, true}) {
        SCOPED_TRACE(moveParent ? "the parent's position" : "the body's own position");
        World w;
        GameObject& stage = Object(w, "stage", {0, 0, 0});
        GameObject& o = Object(w, "body", {1, 0, 0.7f}, 0, &stage);
        Rigidbody& rb = Body(o);
        rb.SetVelocity({1, 0, 0});
        Journal j;
        Probe& p = Listen(o, j);
        int frame = 0;
        p.onUpdate = [&] {
            // Writes once, in the third update; the other frames leave the motion to physics.
            if (++frame != 3) return;
            if (moveParent) stage.transform().localPosition = {3, 1, 0};
            else o.transform().SetPosition({5, 2, 0.7f});
        };
        for (int i = 0; i < 3; ++i) w.Step(kStep);
        Vector3 written = o.transform().position();
        // Three physics steps have run by the third update, so the local x is 1 + 3 * 0.02 = 1.06,
        // and the moved parent adds 3. Writing the body's own position replaces that motion and
        // gives 5.
        EXPECT_NEAR(written.x, moveParent ? 4.06f : 5, 1e-5f);
        w.Step(kStep);
        Vector3 after = o.transform().position();
        // The next step must add exactly one step of motion, 1 * 0.02, to the written place.
        // Starting from the old place would miss the jump.
        EXPECT_NEAR(after.x, written.x + 0.02f, 1e-5f);
        EXPECT_NEAR(after.y, written.y, 1e-5f);
        EXPECT_EQ(after.z, 0.7f) << "z is the transform's own";
    }
}

TEST(Physics, BoxInFrontStaysInFrontWhenTheFacingFlips) {
    struct Case {
        const char* name;
        Vector3 euler;      // the fighter's rotation
        Vector3 boxOffset;  // the box's local offset: in front of the fighter
        Vector3 flipped;    // the fighter's scale after the flip
    } cases[] = {
        {"turned 90 degrees, scale z flips", {0, 90, 0}, {0, 0, 1.5f}, {1, 1, -1}},
        {"unturned, scale x flips", {0, 0, 0}, {1.5f, 0, 0}, {-1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal j;
        World w;
        GameObject& fighter = Object(w, "fighter", {0, 0, 0});
        fighter.transform().SetLocalEulerAngles(c.euler);
        Body(fighter, true);
        Listen(fighter, j);
        // In both cases the box lands at world x = 1.5, exactly on "ahead": a 90 degree turn about
        // y carries local z onto world x. The flip mirrors it to -1.5, onto "behind".
        Box(Object(w, "box", c.boxOffset, 0, &fighter), {0.5f, 0.5f, 0.5f}, true);
        Box(Object(w, "ahead", {1.5f, 0, 0}), {0.5f, 0.5f, 0.5f}, true);
        Box(Object(w, "behind", {-1.5f, 0, 0}), {0.5f, 0.5f, 0.5f}, true);

        w.Step(kStep);
        EXPECT_EQ(j, (Journal{"fighter.enter:ahead"}));
        j.clear();
        fighter.transform().localScale = c.flipped;
        w.Step(kStep);
        // The new overlap and the lost one fall in the same step, and enters are reported before
        // exits.
        EXPECT_EQ(j, (Journal{"fighter.enter:behind", "fighter.exit:ahead"}));
    }
}

TEST(Physics, DegenerateBoxesStillCollide) {
    // Tracks may shrink a box to nothing or show it edge-on; Box2D must never see a polygon
    // without area (its checks abort the program).
    struct Case {
        const char* name;
        Vector3 size;
        Vector3 euler;
    } cases[] = {
        {"size zero", {0, 0, 0}, {0, 0, 0}},
        {"flat", {1, 0, 1}, {0, 0, 0}},
        {"edge-on", {1, 1, 0}, {0, 90, 0}},
        {"a sliver", {1e-4f, 1, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal j;
        World w;
        GameObject& body = Object(w, "body", {0, 0, 0});
        Body(body);
        GameObject& box = Object(w, "box", {0, 0, 0}, 0, &body);
        box.transform().SetLocalEulerAngles(c.euler);
        Box(box, c.size);
        // Centred on the same point as the tested box, so whatever small shape remains lies inside
        // the zone and has to be noticed.
        Box(Object(w, "zone", {0, 0, 0}), {0.5f, 0.5f, 1}, true);
        Listen(body, j);
        w.Step(kStep);
        EXPECT_EQ(j, (Journal{"body.enter:zone"}));
    }
}

TEST(Physics, SameInputsGiveTheSamePositionsBitForBit) {
    // Builds a fresh world on each call and shares nothing but the code, so a difference between
    // two runs must come from inside the engine.
    auto run = [](Journal& j) {
        World w;
        Box(Object(w, "floor", {0, -0.5f, 0}), {40, 1, 1});
        std::vector<GameObject*> fighters;
        for (int side = 0; side < 2; ++side) {
            GameObject& f = Object(w, side ? "enemy" : "player", {side ? 2.0f : -2.0f, 1, 0}, side ? 12 : 10);
            Rigidbody& rb = Body(f);
            rb.useGravity = true;
            Box(f, {1, 2, 1});
            Listen(f, j);
            Box(Object(w, "damage", {0, 0, 0}, side ? 12 : 10, &f), {1.2f, 2, 1}, true);
            GameObject& fist = Object(w, "fist", {side ? -0.9f : 0.9f, 0.3f, 0}, side ? 11 : 9, &f);
            Box(fist, {0.8f, 0.4f, 1}, true);
            fighters.push_back(&f);
        }
        std::vector<float> out;
        for (int i = 0; i < 300; ++i) {
            for (int side = 0; side < 2; ++side) {
                auto* rb = fighters[side]->GetComponent<Rigidbody>();
                // The push varies from frame to frame between 150 and 549: frame 10 gives 150 +
                // 370 = 520, frame 11 gives 150 + 7 = 157. Every fiftieth frame adds a lift, so
                // landings are covered too.
                rb->AddForce({(side ? -1.0f : 1.0f) * float(150 + (i * 37) % 400), (i % 50 == 0) ? 300.0f : 0, 0});
                // On for 8 frames out of 20. FindChild must also return an inactive child, since
                // the fist is looked up while off to be switched on again.
                fighters[side]->FindChild("fist")->SetActive(i % 20 < 8);
            }
            // Halfway through, the fighters stop colliding, so contacts ended by the matrix are
            // part of the comparison.
            if (i == 150) w.physics().IgnoreLayerCollision(10, 12);
            w.Step(kStep);
            for (GameObject* f : fighters) {
                Vector3 p = f->transform().position();
                out.push_back(p.x);
                out.push_back(p.y);
            }
        }
        return out;
    };
    Journal j1, j2;
    std::vector<float> a = run(j1), b = run(j2);
    // An assert, because the memcmp below reads a.size() values from both vectors.
    ASSERT_EQ(a.size(), b.size());
    // Compares bytes, so even 0 against -0 counts as a difference, which == on floats would let
    // pass.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // The order of the notices has to repeat as well, not just the positions.
    EXPECT_EQ(j1, j2);
    // Two empty journals would also be equal, so this makes sure that something was compared.
    EXPECT_FALSE(j1.empty());
}

}  // namespace
}  // namespace kestrune::test
