// Movement and physics of both fighters on the fight line: facing and the side swap, run and
// walk-back velocities, the velocity stop, the drift pin, the impulse events of the clips, the body
// contact notices and the collision-layer switches that let a fighter pass through the other.
#include <algorithm>
#include <cmath>
#include <string>

#include "fighters/animation_names.h"
#include "fighters/fighter.h"
#include "fighters/fighter_hits.h"
#include "match/game_manager.h"
#include "platform/animator.h"
#include "platform/collider.h"
#include "platform/collision.h"
#include "platform/game_object.h"
#include "platform/network_view.h"
#include "platform/physics.h"
#include "platform/rigidbody.h"
#include "platform/transform.h"
#include "platform/world.h"

namespace kestrune {

namespace {

constexpr float kRunMinDistance = 2;           // closer than this the run keeps its animation only
constexpr float kEvadeReleaseDistance = 1.2f;  // an opponent evading this close frees the pin
constexpr float kPushBackPerUnit = -200;       // AddForceAttackXNguoc, per unit of extraForce
// A body resting on the floor keeps a trace of speed from the solver; below this it stands still.
constexpr float kRestSpeedSquared = 1e-6f;

bool AtRest(Vector3 v) { return v.x * v.x + v.y * v.y + v.z * v.z < kRestSpeedSquared; }

// The states in which a pending facing flip is carried out at once.
constexpr uint32_t kFreeToTurn[] = {anim::kIdle,  anim::kHit01,        anim::kHit02, anim::kHit03, anim::kHitKnockdown,
                                    anim::kBlock, anim::kDefenseSkill, anim::kGaurd, anim::kGetUp};
// The attacks during which a started run or walk back goes on although its own state has ended.
constexpr uint32_t kMotionCarriers[] = {anim::kAttack[2], anim::kAttack[3], anim::kAttack[4], anim::kAttack[6],
                                        anim::kAttack[7], anim::kAttack[8], anim::kAttack[10]};
// The moves a run may start straight out of once their clip has opened the window.
constexpr uint32_t kRunCancels[] = {anim::kAttack[1], anim::kAttack[5], anim::kAttack[9], anim::kStepBack,
                                    anim::kEvade};
constexpr uint32_t kWalkBackCancels[] = {anim::kAttack[1], anim::kAttack[5], anim::kAttack[9], anim::kEvade};
constexpr uint32_t kAttacking[] = {anim::kAttack[1], anim::kAttack[2],  anim::kAttack[3], anim::kAttack[4],
                                   anim::kAttack[5], anim::kAttack[6],  anim::kAttack[7], anim::kAttack[8],
                                   anim::kAttack[9], anim::kAttack[10], anim::kSkill};

template <size_t N>
bool IsOneOf(uint32_t state, const uint32_t (&names)[N]) {
    for (uint32_t n : names)
        if (state == n) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------- small reads and writes

bool Fighter::IsInState(uint32_t stateHash) const {
    return animator && !animator->GetCurrentStateInfo(0).name.empty() &&
           animator->GetCurrentStateInfo(0).nameHash == stateHash;
}

Vector3 Fighter::Velocity() const { return rigidbody ? rigidbody->velocity() : Vector3::Zero(); }

void Fighter::SetVelocity(Vector3 v) {
    if (rigidbody) rigidbody->SetVelocity(v);
}

float Fighter::RootX() const { return rootPosition ? rootPosition->position().x : transform().position().x; }

int Fighter::FacingSign() const { return transform().localScale.z * side_->scaleZFacingPlusX > 0 ? 1 : -1; }

void Fighter::WriteFacing(int towards) {
    // Before the first frame has measured the sides `direction` is 0: there is no side to face yet.
    if (towards == 0) return;
    Vector3 scale = transform().localScale;
    scale.z = float(towards > 0 ? 1 : -1) * side_->scaleZFacingPlusX * firstScaleZ;
    transform().localScale = scale;
}

// ---------------------------------------------------------------- animation events

void Fighter::SetSwapDirection() {
    if (!isSwapDirectionNormal) return;
    isSwapDirectionNormal = false;
    WriteFacing(direction);
}

void Fighter::SetLayerCollisionPlayerEnemy(int value) {
    Physics& physics = world().physics();
    if (value == 0) {
        for (const auto& pair : side_->collisionPairs) physics.IgnoreLayerCollision(pair[0], pair[1], true);
        beforeDirection = FacingSign();
        return;
    }
    const Fighter* opponent = hits::OpponentOf(*this);
    bool opponentDown = opponent && (opponent->IsInState(anim::kHitKnockdown) || opponent->IsInState(anim::kGetUp));
    bool opponentEvading = opponent && opponent->IsInState(anim::kEvade);
    bool restore = !opponentEvading && !opponentDown;
    // An evade that ends over a fallen opponent must not leave the bodies inside each other.
    if (IsInState(anim::kEvade) && opponentDown) restore = true;
    if (!restore) return;
    // The first pair is the two bodies': coming back on, they must not stay inside each other.
    bool bodiesWereApart = physics.GetIgnoreLayerCollision(side_->collisionPairs[0][0], side_->collisionPairs[0][1]);
    for (const auto& pair : side_->collisionPairs) physics.IgnoreLayerCollision(pair[0], pair[1], false);
    GameManager* gm = GameManager::Instance();
    bool offline = !gm || gm->statusNetwork == StatusNetwork::Offline;
    if (bodiesWereApart && offline && opponent) SeparateFrom(*hits::OpponentOf(*this));
}

void Fighter::CollideWithOpponent() {
    Physics& physics = world().physics();
    for (const auto& pair : side_->collisionPairs) physics.IgnoreLayerCollision(pair[0], pair[1], false);
}

namespace {

// A body's hull as the physics sees it: its box projected onto the x-y plane.
struct Span {
    float left = 0, right = 0, bottom = 0, top = 0;
    float MidX() const { return (left + right) / 2; }
    float MidY() const { return (bottom + top) / 2; }
};

bool HullSpan(const Fighter& f, Span& span) {
    const BoxCollider* hull = f.GetComponent<BoxCollider>();
    if (!hull || hull->isTrigger || !hull->isActiveAndEnabled()) return false;
    bool first = true;
    for (float sx : {-0.5f, 0.5f})
        for (float sy : {-0.5f, 0.5f})
            for (float sz : {-0.5f, 0.5f}) {
                Vector3 corner = f.transform().TransformPoint(
                    hull->center + Vector3{sx * hull->size.x, sy * hull->size.y, sz * hull->size.z});
                if (first || corner.x < span.left) span.left = corner.x;
                if (first || corner.x > span.right) span.right = corner.x;
                if (first || corner.y < span.bottom) span.bottom = corner.y;
                if (first || corner.y > span.top) span.top = corner.y;
                first = false;
            }
    return true;
}

// How far the hull may move along `sign` before it meets a wall (no wall: as far as it likes).
float RoomToWall(Physics& physics, const Span& span, int sign) {
    constexpr float kLookAhead = 1000;
    // From the middle: a ray that starts on a wall's face would not see it.
    Vector3 from{span.MidX(), span.MidY(), 0};
    Vector3 hit;
    if (!physics.LinecastStatic(from, from + Vector3{float(sign) * kLookAhead, 0, 0}, hit)) return kLookAhead;
    float edge = sign > 0 ? span.right : span.left;
    return std::max(0.0f, float(sign) * (hit.x - edge));
}

void ShiftX(Fighter& f, float dx) {
    Vector3 p = f.transform().position();
    p.x += dx;
    f.transform().SetPosition(p);
    f.firstPosition.x += dx;  // a standing fighter stays pinned where it was put
}

}  // namespace

void Fighter::SeparateFrom(Fighter& opponent) {
    constexpr float kTolerance = 0.01f;  // the contact slop of resting bodies is no overlap
    Span mine, theirs;
    if (!HullSpan(*this, mine) || !HullSpan(opponent, theirs)) return;
    float overlapX = std::min(mine.right, theirs.right) - std::max(mine.left, theirs.left);
    float overlapY = std::min(mine.top, theirs.top) - std::max(mine.bottom, theirs.bottom);
    if (overlapX <= kTolerance || overlapY <= 0) return;
    // Each keeps its side; on the very same spot this fighter takes the side behind its facing.
    int sign = mine.MidX() < theirs.MidX() ? -1 : mine.MidX() > theirs.MidX() ? 1 : -FacingSign();
    float gap = sign < 0 ? mine.right - theirs.left : theirs.right - mine.left;
    Physics& physics = world().physics();
    float roomMine = RoomToWall(physics, mine, sign);
    float roomTheirs = RoomToWall(physics, theirs, -sign);
    // Half each; a fighter against a wall stops there and the other goes the rest of the way.
    float moveMine = std::min(gap / 2, roomMine);
    float moveTheirs = std::min(gap - moveMine, roomTheirs);
    moveMine = std::min(gap - moveTheirs, roomMine);
    ShiftX(*this, float(sign) * moveMine);
    ShiftX(opponent, float(-sign) * moveTheirs);
}

void Fighter::AddForceAttackX(float forceX) {
    if (rigidbody) rigidbody->AddForce({float(FacingSign()) * forceX, 0, 0});
}

void Fighter::AddForceAttackXNguoc() {
    if (rigidbody) rigidbody->AddForce({kPushBackPerUnit * float(extraForce) * float(FacingSign()), 0, 0});
}

void Fighter::AddForceAttackY(float forceY) {
    if (rigidbody) rigidbody->AddForce({0, forceY, 0});
}

void Fighter::AddForceEvade(float forceX) {
    if (rigidbody) rigidbody->AddForce({float(beforeDirection) * forceX, 0, 0});
}

void Fighter::Stop() { SetVelocity(Vector3::Zero()); }

void Fighter::AllowStartRun(int type) {
    if (type == 1) {
        isAllowStartRun = false;
        return;
    }
    if (type != 0) return;
    isAllowStartRun = true;
    onceTimeStartRun = true;
    if (direction != 0 && FacingSign() != direction) SetSwapDirection();
}

void Fighter::AllowStartWalkBack(int type) {
    if (type == 1) {
        isAllowStartWalkBack = false;
        return;
    }
    if (type != 0) return;
    isAllowStartWalkBack = true;
    onceTimeStartWalkBack = true;
    if (direction != 0 && FacingSign() != direction) SetSwapDirection();
}

// ---------------------------------------------------------------- contacts with the opponent's body

namespace {

// Offline every fighter hears its body; online the local fighter on the phone that owns it and the
// opponent on its remote copy, so each contact is judged once.
bool HearsContacts(const Fighter& f, const SideConvention& side) {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->statusNetwork != StatusNetwork::Online) return true;
    bool owned = f.networkView && f.networkView->isMine;
    return owned == side.hearsContactsWhenOwned;
}

bool IsOpponentBody(const Collision& c) { return c.gameObject && c.gameObject->tag == "Enemy"; }

}  // namespace

void Fighter::OnCollisionEnter(const Collision& collision) {
    if (HearsContacts(*this, *side_) && IsOpponentBody(collision)) isHandleStopVelocity = true;
}

void Fighter::OnCollisionExit(const Collision& collision) {
    if (!HearsContacts(*this, *side_) || !IsOpponentBody(collision)) return;
    if (!boxAttack || !boxAttack->activeSelf()) return;
    // A lunge that has touched the opponent and separated again stops dead.
    isHandleStopVelocity = true;
    boxAttack->SetActive(false);
    SetVelocity(Vector3::Zero());
}

// ---------------------------------------------------------------- per-frame steps

bool Fighter::ScheduleSwapOnDirectionChange() {
    if (tempDirection == direction) return false;
    isSwapDirectionNormal = true;
    tempDirection = direction;
    return true;
}

void Fighter::ApplyPendingSwap() {
    if (!isSwapDirectionNormal) return;
    uint32_t state = animator ? animator->GetCurrentStateInfo(0).nameHash : 0;
    if (IsOneOf(state, kFreeToTurn)) {
        WriteFacing(tempDirection);
        isSwapDirectionNormal = false;
    }
    if (state == anim::kRun || state == anim::kWalkBack) {
        // Crossed over while moving: the next frame handles both presses as released.
        isPressD = isPressA = false;
        onceTimePressUpD = onceTimePressUpA = true;
    }
}

void Fighter::RecomputeDirection() { direction = RootX() < positionEnemy.x ? 1 : -1; }

void Fighter::RunMotion() {
    Animator* a = animator.Get();
    if (!a) return;
    uint32_t state = a->GetCurrentStateInfo(0).nameHash;
    bool cancel = IsOneOf(state, kRunCancels);
    if (isStartRun) {
        if (std::fabs(RootX() - positionEnemy.x) >= kRunMinDistance && a->speed != 0)
            SetVelocity({speedRun * float(direction), 0, 0});
        if (state != anim::kRun && !IsOneOf(state, kMotionCarriers) && !(cancel && isAllowStartRun)) {
            a->SetBool(idRun, false);
            SetVelocity(Vector3::Zero());
            isStartRun = false;
        }
    }
    if (!isStartRun && cancel && isAllowStartRun && onceTimeStartRun) {
        isStartRun = true;
        onceTimeStartRun = false;
    }
}

void Fighter::WalkBackMotion() {
    Animator* a = animator.Get();
    if (!a) return;
    uint32_t state = a->GetCurrentStateInfo(0).nameHash;
    bool cancel = IsOneOf(state, kWalkBackCancels);
    if (isStartWalkBack) {
        if (a->speed != 0) SetVelocity({-speedWalkBack * float(direction), 0, 0});
        if (state != anim::kWalkBack && !IsOneOf(state, kMotionCarriers) && !(cancel && isAllowStartWalkBack)) {
            a->SetBool(idWalkBack, false);
            SetVelocity(Vector3::Zero());
            isStartWalkBack = false;
        }
    }
    if (!isStartWalkBack && cancel && isAllowStartWalkBack && onceTimeStartWalkBack) {
        isStartWalkBack = true;
        onceTimeStartWalkBack = false;
    }
}

void Fighter::HandleVelocityStop() {
    uint32_t state = animator ? animator->GetCurrentStateInfo(0).nameHash : 0;
    if (!IsOneOf(state, kAttacking)) isHandleStopVelocity = false;
    if (boxAttack && boxAttack->activeSelf()) {
        isHandleStopVelocity = true;
    } else if (isHandleStopVelocity) {
        // The attack box has just gone: the lunge stops dead on this frame.
        if (!(Velocity() == Vector3::Zero())) SetVelocity(Vector3::Zero());
        isHandleStopVelocity = false;
    }
}

void Fighter::HandleDriftPin() {
    if (isMove) {
        if (AtRest(Velocity())) {
            firstPosition = transform().position();
            isMove = false;
        }
    } else {
        // Standing: the opponent's body cannot shove this fighter along the line.
        transform().SetPosition(firstPosition);
    }
    const Fighter* opponent = hits::OpponentOf(*this);
    if (opponent && opponent->IsInState(anim::kEvade) && std::fabs(RootX() - positionEnemy.x) <= kEvadeReleaseDistance)
        isMove = true;
    if (!IsInState(anim::kIdle)) isMove = true;
}

}  // namespace kestrune
