// LocalPilot: a computer player at the local fighter's controls, for headless matches. Between
// frames, as a device would, it reads the fight and answers only with what a player's hands can
// do: holds and double taps of the on-screen arrows, clicks of the attack buttons, and the keys.
// It picks follow-ups from the fighter's own lists much as the computer opponent does, and plays
// by a level 1..5 (reach, string length, reaction time, guard and defense-skill habits).
// Depends on Player, GameManager, the UI handlers and Input.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input.h"
#include "platform/object.h"
#include "platform/random.h"

namespace kestrune {

class GameManager;
class Player;
class World;

class LocalPilot {
public:
    // `level` outside 1..5 is clamped into it.
    LocalPilot(int level, uint64_t seed);

    // Call once before each World::Step: lets go of the keys tapped last frame, then presses what
    // this frame needs. Outside a running fight it lets go of everything.
    void BeforeFrame(World& world);

    int level() const { return level_; }
    // Lets go of every key and arrow it holds (the pilot leaves the controls).
    void LetGo(World& world);

private:
    enum class Side { None, Toward, Away };
    enum class Plan { Attack, Retreat, Dodge };
    struct Row {
        float reach;          // attacks are started within this distance
        int stringLength;     // follow-ups chosen before the pilot rests
        float reaction;       // seconds before it answers a threat
        float guardChance;    // chance to guard a threat at all
        float defenseChance;  // chance to answer a hit with the defense skill
        float dodgeChance;    // chance to evade or step back after a string
    };

    void ReleaseTappedKeys(World& world);
    void Tap(World& world, KeyCode key);
    void HoldKey(World& world, KeyCode key, bool down);
    // The held direction relative to the opponent; arrows or keys D / A, chosen when a hold starts.
    void Hold(World& world, Side side);
    // +1 right, -1 left, through the on-screen pad's handlers; false when the scene has no pad.
    bool PressArrow(World& world, int arrowSign, bool down);
    void ClickButton(World& world, int type);
    bool RunDoubleTap(World& world);
    void StartDoubleTap(Side side);
    void ChooseAttack(World& world, Player& player);
    void PlanNext(World& world, Player& player, float rootX);
    void AnswerWithDefenseSkill(World& world, Player& player);

    int level_;
    Row row_;
    Random random_;
    Ref<GameManager> match_;  // the round the state below belongs to
    int direction_ = 1;       // the fighter's direction this frame

    Side held_ = Side::None;
    int heldSign_ = 0;  // +1 right, -1 left, as pressed
    bool heldViaKeys_ = false;
    bool guardKeyHeld_ = false;
    std::vector<KeyCode> tapped_;
    std::vector<int> doubleTap_;  // arrow signs per coming frame (0: none held)
    size_t doubleTapStep_ = 0;

    Plan plan_ = Plan::Attack;
    int lastOrder_ = -1;  // the attack order a follow-up was last chosen for
    int stringLeft_ = 0;
    float stall_ = 0;       // seconds the chosen follow-up has not started
    bool wasIdle_ = false;  // the fighter's Idle flag the frame before
    float rest_ = 0;        // seconds before the next string
    float retreat_ = 0;     // seconds left walking back
    float threat_ = 0;      // seconds the opponent's guard zone has covered the fighter
    bool threatDecided_ = false;
    bool willGuard_ = false;
    bool guardViaKey_ = false;
    float defenseCooldown_ = 0;
};

}  // namespace kestrune
