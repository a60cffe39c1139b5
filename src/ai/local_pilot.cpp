// The computer player at the local fighter's controls.
#include "ai/local_pilot.h"

#include <cmath>

#include "ai/fighter_reading.h"
#include "fighters/enemy.h"
#include "fighters/fight_rules.h"
#include "fighters/player.h"
#include "fighters/status_character.h"
#include "match/camera_follow.h"
#include "match/game_manager.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/pointer_handlers.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Plays the local fighter by a fixed order of concerns, checked anew each frame: a running double
// tap comes first, then guarding, a new plan, retreating, closing the distance and at last
// attacking. BeforeFrame returns as soon as one of them has claimed the frame, so moving a block
// changes which one wins. Input goes out as queued keys, pad handlers or button clicks, and the
// held direction and guard key are remembered so that they can be let go later. The habits come
// from one table row per level, the choices from the pilot's own random stream.
constexpr float kStallLimit = 0.6f;  // a chosen follow-up that has not started by then is dropped
constexpr float kDefenseSkillCooldown = 0.8f;
constexpr float kKeyChance = 0.6f;        // attacks by key rather than by button
constexpr float kMoveKeyChance = 0.3f;    // holds by keys D / A rather than by the arrows
constexpr float kGuardKeyChance = 0.3f;   // guards by key Z rather than by holding away
constexpr float kDoubleTapChance = 0.5f;  // dodges by double tap rather than by key E / Q
constexpr float kRetreatChance = 0.25f;

constexpr KeyCode kAttackKeys[9] = {KeyCode::H, KeyCode::J, KeyCode::K, KeyCode::L, KeyCode::U,
                                    KeyCode::I, KeyCode::O, KeyCode::P, KeyCode::F};

// The button that asks for action `f`: combo1 attacks 1..4, combo2 5..8, heavyAttack 9, the skill.
int ButtonTypeFor(int f) {
    if (f <= 4) return 0;
    if (f <= 8) return 1;
    return f == 9 ? 2 : 3;
}

// A direction of 0 counts as right, so the sign is never 0, which Hold and the double tap use for
// "nothing held".
int DirectionSign(const Player& p) { return p.direction < 0 ? -1 : 1; }

}  // namespace

LocalPilot::LocalPilot(int level, uint64_t seed) : level_(level < 1 ? 1 : level > 5 ? 5 : level), random_(seed) {
    // The columns follow Row's field order. Level 3, for example, attacks within 5.0, strings 5
    // follow-ups, reacts after 0.4 s and guards half of the threats.
    static constexpr Row kRows[5] = {
        {4.0f, 1, 1.0f, 0.20f, 0.10f, 0.20f},   {4.5f, 3, 0.7f, 0.35f, 0.25f, 0.25f},
        {5.0f, 5, 0.4f, 0.50f, 0.40f, 0.30f},   {6.0f, 7, 0.2f, 0.70f, 0.60f, 0.30f},
        {7.0f, 11, 0.05f, 0.85f, 0.80f, 0.30f},
    };
    row_ = kRows[level_ - 1];
}

void LocalPilot::BeforeFrame(World& world) {
    // Between frames no World is being stepped; the handlers this calls look for the current one.
    World::Scope scope(world);
    // Runs before any early return, so a tapped key is down for one step only, even when the fight
    // has just stopped.
    ReleaseTappedKeys(world);
    GameManager* gm = world.GetInstance<GameManager>();
    if (!match_ || match_.Get() != gm) {
        // A new round: the last scene's controls are gone with it; only held keys need letting go.
        if (heldViaKeys_ && heldSign_ != 0) HoldKey(world, heldSign_ > 0 ? KeyCode::D : KeyCode::A, false);
        if (guardKeyHeld_) HoldKey(world, KeyCode::Z, false);
        heldSign_ = 0;
        heldViaKeys_ = false;
        doubleTap_.clear();
        doubleTapStep_ = 0;
        plan_ = Plan::Attack;
        // -1 stands for "no follow-up chosen yet", so the first attack order seen in the new round
        // leads to a choice.
        lastOrder_ = -1;
        wasIdle_ = false;
        stringLeft_ = 0;
        rest_ = retreat_ = threat_ = stall_ = defenseCooldown_ = 0;
        threatDecided_ = false;
        match_ = gm;
    }
    Player* player = gm ? gm->player.Get() : nullptr;
    Enemy* enemy = gm ? gm->enemy.Get() : nullptr;
    CameraFollow* camera = gm ? gm->FightCamera() : nullptr;
    if (!player || !enemy || (camera && camera->isReadyCamera) || gm->statusGame != StatusGame::Playing) {
        LetGo(world);
        return;
    }
    // Read again each frame, because Toward and Away are turned into left and right through it.
    direction_ = DirectionSign(*player);
    // The first Idle frame clears every request left over: one made before it must be made again.
    bool enteredIdle = player->isIdleAnimation && !wasIdle_;
    wasIdle_ = player->isIdleAnimation;
    if (enteredIdle) lastOrder_ = -1;
    float dt = world.time.deltaTime;
    defenseCooldown_ -= dt;
    rest_ -= dt;
    retreat_ -= dt;
    // A started double tap owns its frames: until its last step nothing below may change the held
    // direction. The timers above still run.
    if (RunDoubleTap(world)) return;

    float myX = pilot::RootX(*player);
    float distance = std::fabs(myX - pilot::RootX(*enemy));
    AnswerWithDefenseSkill(world, *player);

    // The opponent's attack threatens: guard (after the reaction time) or take it.
    if (player->isCanGaurd) {
        threat_ += dt;
        // The dice are thrown once per threat. Thrown each frame, even a small guard chance would
        // soon come up, and the guard could switch between key and arrow.
        if (!threatDecided_) {
            threatDecided_ = true;
            willGuard_ = random_.Value() < row_.guardChance;
            guardViaKey_ = random_.Value() < kGuardKeyChance;
        }
        // At level 3 the reaction of 0.4 s lets about 24 frames pass before the guard goes up;
        // until then the pilot carries on below.
        if (willGuard_ && threat_ >= row_.reaction) {
            if (guardViaKey_) {
                // The arrow is let go first, so that the guard comes from the key alone.
                Hold(world, Side::None);
                HoldKey(world, KeyCode::Z, true);
            } else {
                Hold(world, Side::Away);
            }
            return;
        }
    } else {
        threat_ = 0;
        threatDecided_ = false;
        if (guardKeyHeld_) HoldKey(world, KeyCode::Z, false);
    }

    bool neutral = player->isIdleAnimation || player->isRunAnimation || player->isWalkBackAnimation;
    // A new string needs the last one used up, the rest over and a fighter that stands or walks;
    // during an attack or a hit the plan waits.
    if (stringLeft_ <= 0 && rest_ <= 0 && neutral) {
        PlanNext(world, *player, myX);
        // PlanNext may just have started a double tap; its first step belongs to this frame.
        if (RunDoubleTap(world)) return;
    }
    if (plan_ == Plan::Retreat) {
        if (retreat_ > 0) {
            Hold(world, Side::Away);
            return;
        }
        plan_ = Plan::Attack;
    }
    if (distance > row_.reach) {
        Hold(world, Side::Toward);
        return;
    }
    // In reach the pilot stands still before it attacks, which also ends a hold left from
    // approaching or guarding.
    Hold(world, Side::None);
    if (stringLeft_ <= 0 || player->thuTuAttack == 10) return;
    // One choice per attack order: while the order stays the same the last request is still
    // pending, and asking again would use up the string.
    if (player->thuTuAttack != lastOrder_) {
        ChooseAttack(world, *player);
        return;
    }
    stall_ += dt;
    if (stall_ > kStallLimit && neutral) lastOrder_ = -1;  // refused or missed: choose again
}

void LocalPilot::PlanNext(World& world, Player& player, float rootX) {
    (void)player;
    stringLeft_ = row_.stringLength;
    lastOrder_ = -1;
    stall_ = 0;
    plan_ = Plan::Attack;
    // Both ends of the arena count as corners, edge included.
    bool cornered = rootX <= -kArenaEdge || rootX >= kArenaEdge;
    float r = random_.Value();
    // One throw is split into ranges. At level 3, below 0.30 dodges, 0.30 up to 0.55 retreats and
    // the rest attacks at once; a cornered fighter dodges whatever the throw.
    if (cornered || r < row_.dodgeChance) {
        // Out of a corner always forward, through the opponent.
        bool evade = cornered || random_.Value() < 0.6f;
        if (random_.Value() < kDoubleTapChance) StartDoubleTap(evade ? Side::Toward : Side::Away);
        else Tap(world, evade ? KeyCode::E : KeyCode::Q);
    } else if (r < row_.dodgeChance + kRetreatChance) {
        plan_ = Plan::Retreat;
        retreat_ = random_.Range(0.2f, 0.7f);
    }
}

void LocalPilot::ChooseAttack(World& world, Player& player) {
    int order = player.thuTuAttack;
    // Order, stall time and string are updated before the checks below, so a choice that presses
    // nothing still counts as a follow-up and is tried again only after the stall limit.
    lastOrder_ = order;
    stall_ = 0;
    stringLeft_ -= 1;
    // The last follow-up sets the pause before the next string: at level 3, 0.4 s plus 0.1 to 0.5
    // s.
    if (stringLeft_ <= 0) rest_ = row_.reaction + random_.Range(0.1f, 0.5f);
    const std::vector<int>* list =
        order >= 0 && order < int(player.listFromAll.size()) ? player.listFromAll[size_t(order)] : nullptr;
    if (!list || list->empty()) return;
    int f = (*list)[size_t(random_.Range(0, int(list->size())))];
    bool byKey = random_.Value() < kKeyChance;
    if (f >= 1 && f <= 9) {
        if (pilot::AttackCount(player, f) > 1) return;  // used twice in this chain: the fighter would refuse
        if (byKey) Tap(world, kAttackKeys[f - 1]);
        else ClickButton(world, ButtonTypeFor(f));
    } else if (f == 10) {
        StatusCharacter* stats = player.statusCharacter.Get();
        // From level 3 up the skill is not used as the opening move at order 0, only as a
        // follow-up.
        bool mayOpen = level_ <= 2 || order != 0;
        if (!stats || stats->currentMana < stats->maxMana || !mayOpen) return;
        if (byKey) Tap(world, KeyCode::M);
        else ClickButton(world, 3);
    }
}

void LocalPilot::AnswerWithDefenseSkill(World& world, Player& player) {
    bool pressed = player.isHit01Animation || player.isHit02Animation || player.isHit03Animation ||
                   player.isGaurdAnimation || player.isBlockAnimation;
    StatusCharacter* stats = player.statusCharacter.Get();
    if (!pressed || !stats || stats->currentMana < kDefenseSkillCost || defenseCooldown_ > 0) return;
    // Set before the throw, so a declined answer also waits 0.8 s. Otherwise the chance would be
    // thrown anew in each frame of a hit and nearly always succeed.
    defenseCooldown_ = kDefenseSkillCooldown;
    if (random_.Value() >= row_.defenseChance) return;
    if (random_.Value() < kKeyChance) Tap(world, KeyCode::R);
    else ClickButton(world, 4);
}

// ---------------------------------------------------------------- hands

void LocalPilot::LetGo(World& world) {
    Hold(world, Side::None);
    if (guardKeyHeld_) HoldKey(world, KeyCode::Z, false);
    doubleTap_.clear();
    doubleTapStep_ = 0;
}

void LocalPilot::ReleaseTappedKeys(World& world) {
    for (KeyCode key : tapped_) world.input.QueueKey(key, false);
    tapped_.clear();
}

void LocalPilot::Tap(World& world, KeyCode key) {
    world.input.QueueKey(key, true);
    tapped_.push_back(key);
}

void LocalPilot::HoldKey(World& world, KeyCode key, bool down) {
    world.input.QueueKey(key, down);
    if (key == KeyCode::Z) guardKeyHeld_ = down;
}

void LocalPilot::Hold(World& world, Side side) {
    // The side becomes a screen direction: facing left (-1), Away gives +1, right.
    int sign = side == Side::None ? 0 : side == Side::Toward ? direction_ : -direction_;
    if (sign == heldSign_) return;
    if (heldSign_ != 0) {
        // A hold must be let go the way it was made, by key or by arrow, or the other one would
        // stay pressed.
        if (heldViaKeys_) HoldKey(world, heldSign_ > 0 ? KeyCode::D : KeyCode::A, false);
        else PressArrow(world, heldSign_, false);
    }
    heldSign_ = sign;
    heldViaKeys_ = false;
    if (sign == 0) return;
    // The order of the test matters: the arrow is pressed only if the keys were not drawn, and a
    // scene without a usable pad falls back to the keys.
    heldViaKeys_ = random_.Value() < kMoveKeyChance || !PressArrow(world, sign, true);
    if (heldViaKeys_) HoldKey(world, sign > 0 ? KeyCode::D : KeyCode::A, true);
}

bool LocalPilot::PressArrow(World& world, int arrowSign, bool down) {
    GameManager* gm = world.GetInstance<GameManager>();
    GameObject* dpad = gm ? gm->dpadGO.Get() : nullptr;
    size_t child = arrowSign > 0 ? 3 : 2;  // the pad's children: up, down, left, right
    if (!dpad || dpad->childCount() <= child) return false;
    PointerHandlers* handlers = dpad->GetChild(child)->GetComponent<PointerHandlers>();
    if (!handlers) return false;
    if (down) handlers->onPointerDown.Invoke();
    else handlers->onPointerUp.Invoke();
    return true;
}

void LocalPilot::ClickButton(World& world, int type) {
    GameManager* gm = world.GetInstance<GameManager>();
    if (!gm) return;
    Button* buttons[5] = {gm->combo1.Get(), gm->combo2.Get(), gm->heavyAttack.Get(), gm->attackSkill.Get(),
                          gm->defenseSkill.Get()};
    if (type >= 0 && type < 5 && buttons[type]) buttons[type]->Click();  // a hidden button takes no click
}

void LocalPilot::StartDoubleTap(Side side) {
    // The sign is fixed here, so both taps go the same way even if the fighter turns between them.
    int sign = side == Side::Toward ? direction_ : -direction_;
    // Let go first so the first tap is a fresh press, then tap, let go, tap, let go.
    doubleTap_ = {0, sign, 0, sign, 0};
    doubleTapStep_ = 0;
}

bool LocalPilot::RunDoubleTap(World& world) {
    if (doubleTapStep_ >= doubleTap_.size()) return false;
    int want = doubleTap_[doubleTapStep_++];
    // A direction held by key is let go even if its sign matches, because the taps are made with
    // the arrows alone.
    if (heldSign_ != want || heldViaKeys_) {
        if (heldSign_ != 0) {
            if (heldViaKeys_) HoldKey(world, heldSign_ > 0 ? KeyCode::D : KeyCode::A, false);
            else PressArrow(world, heldSign_, false);
        }
        heldViaKeys_ = false;
        // If the pad cannot be pressed, nothing is recorded as held, so no release is sent for it
        // later.
        heldSign_ = want != 0 && PressArrow(world, want, true) ? want : 0;
    }
    if (doubleTapStep_ >= doubleTap_.size()) {
        doubleTap_.clear();
        doubleTapStep_ = 0;
    }
    return true;
}

}  // namespace kestrune
