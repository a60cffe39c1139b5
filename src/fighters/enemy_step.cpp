// The opponent fighter's per-frame step in its two roles: offline the body the computer opponent
// drives (its triggers, held directions and requests turned into moves, plus the B / V / C / X test
// keys), online the copy of the other player's fighter (states mirrored, nothing sent). Both write
// the running attack's values into the local fighter and draw the opponent's side of the HUD.
#include <string>

#include "fighters/animation_names.h"
#include "fighters/enemy.h"
#include "fighters/fight_rules.h"
#include "fighters/player.h"
#include "fighters/status_character.h"
#include "match/camera_follow.h"
#include "match/game_manager.h"
#include "platform/animator.h"
#include "platform/audio_source.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/network_view.h"
#include "platform/rect_transform.h"
#include "platform/string_hash.h"
#include "platform/transform.h"
#include "platform/world.h"
#include "state/game_prefs.h"

namespace kestrune {

namespace {

using namespace anim;  // the graph's names, read as their hashes

void Hide(GameObject* object) {
    if (object && object->activeSelf()) object->SetActive(false);
}

// Idle, the attacks, Evade and Step Back: a held direction may start running or walking back.
bool IsMovable(uint32_t s) {
    if (s == kIdle || s == kEvade || s == kStepBack) return true;
    // Starts at 1 because entry 0 of kAttack is an empty placeholder, not a state.
    for (int n = 1; n <= 10; ++n)
        if (s == kAttack[n]) return true;
    return false;
}

}  // namespace

// Without an animator the result is 0, which the steps below treat as being in no known state.
uint32_t Enemy::CurrentState() const { return animator ? animator->GetCurrentStateInfo(0).nameHash : 0; }

// Online, Start turns the fighter owned by this phone into TypeController::Player, so its clip
// events are ignored here.
void Enemy::SetIsAllowStartRun(int type) {
    if (typeController == TypeController::Enemy) AllowStartRun(type);
}

void Enemy::SetIsAllowStartWalkBack(int type) {
    if (typeController == TypeController::Enemy) AllowStartWalkBack(type);
}

void Enemy::ResetAttackTriggers() {
    if (!animator) return;
    // Stops at 9: Attack10 is reached inside a chain, so no trigger of its own is withdrawn.
    for (int n = 1; n <= 9; ++n) animator->ResetTrigger(AttackId(n));
    animator->ResetTrigger(idSkill);
}

// Runs again on each frame after the end, so a trigger set late is withdrawn too. A true result
// tells the role step to do nothing further.
bool Enemy::StopAtMatchEnd(const GameManager& gm) {
    if (gm.statusGame != StatusGame::End) return false;
    ResetAttackTriggers();
    if (animator) {
        animator->SetBool(idRun, false);
        animator->SetBool(idWalkBack, false);
    }
    return true;
}

// Does the work common to both roles, then picks one. Online, the fighter owned by this phone
// matches neither role and ends after the common part.
void Enemy::Update() {
    GameManager* gm = world().GetInstance<GameManager>();
    if (!gm) return;
    bool online = gm->statusNetwork == StatusNetwork::Online;
    Player* local = gm->player.Get();
    if (online && gm->statusGame != StatusGame::Playing) {
        // A blow that lands after the end still shows on the other side's bars, as offline.
        bool copy = typeController == TypeController::Enemy && !(networkView && networkView->isMine);
        if (gm->statusGame == StatusGame::End && copy) DrawOpponentHUD(*gm, local);
        return;
    }

    // The local fighter's push-back grows only over a run of hits and blocks on this fighter.
    bool takingHits = isHit01Animation || isHit02Animation || isHit03Animation || isHitKnockdownAnimation ||
                      isGaurdAnimation || isBlockAnimation;
    if (!takingHits && local) local->extraForce = 0;
    // The flag was set by the state mirroring of an earlier frame, since this frame's mirroring
    // comes later.
    if (isSkillAnimation) extraForce = 0;
    // While this returns true the whole role step is skipped, including the HUD, so the bars and
    // the combo timer wait.
    if (RunDefenseEffect(*gm)) return;

    bool owned = networkView && networkView->isMine;
    if (!online) StepAsComputerOpponent(*gm, local);
    else if (typeController == TypeController::Enemy && !owned) StepAsOnlineCopy(*gm, local);
}

// ---------------------------------------------------------------- the two roles

void Enemy::StepAsComputerOpponent(GameManager& gm, Player* local) {
    // Drawn before the match-end test, so damage from the last blow still reaches the bars after
    // the steps below have stopped.
    DrawOpponentHUD(gm, local);
    if (StopAtMatchEnd(gm)) return;
    DoubleTapFromComputer();
    // Seen from this fighter, the enemy is the local fighter, so positionEnemy holds that one's
    // root position.
    if (local && local->rootPosition) positionEnemy = local->rootPosition->position();
    MirrorIdleAndHits(CurrentState());
    SettleFacing();
    // While the camera reports ready, the fighter still mirrors Idle and hits and settles its
    // facing, but takes no held direction, key or request.
    if (CameraFollow* camera = gm.FightCamera(); camera && camera->isReadyCamera) return;
    uint32_t state = CurrentState();
    MirrorStatesAsComputer(state, local);
    MirrorRun(state, gm);
    GuardThreat(local, true);
    HeldDirections(state);
    HandleVelocityStop();
    HandleDriftPin();
    TestKeys(world().input, state);
    TakeComputerRequests(state);
}

void Enemy::StepAsOnlineCopy(GameManager& gm, Player* local) {
    DrawOpponentHUD(gm, local);
    if (StopAtMatchEnd(gm)) return;
    if (local && local->rootPosition) positionEnemy = local->rootPosition->position();
    SettleFacing();
    if (CameraFollow* camera = gm.FightCamera(); camera && camera->isReadyCamera) return;
    // Passes false, so a knocked-down copy loses its guard as well. Held directions and requests
    // have no step in this role, because the moves are made on the owner's phone.
    GuardThreat(local, false);
    HandleVelocityStop();
    uint32_t state = CurrentState();
    MirrorStatesAsCopy(state, local);
    MirrorRun(state, gm);
    // The copy's place comes from the owner's stream: it is never pinned where it stood, or it
    // would stop short of the smoothed position whenever its velocity first reads zero.
    HandleDriftPin();
    isMove = true;
}

// ---------------------------------------------------------------- HUD and combo counter

void Enemy::DrawOpponentHUD(GameManager& gm, Player* local) {
    StatusCharacter* stats = statusCharacter.Get();
    if (!stats) return;
    // tempHP remembers the value last drawn, so the bar is resized only when HP has changed. Mana
    // works the same way with tempMana.
    if (stats->currentHP != tempHP) {
        if (gm.hpBarEnemy) gm.hpBarEnemy->sizeDelta = HPBarSize(stats->currentHP, stats->maxHP);
        tempHP = stats->currentHP;
    }
    if (stats->currentMana != tempMana) {
        if (gm.manaBarEnemy) gm.manaBarEnemy->sizeDelta = ManaBarSize(stats->currentMana, stats->maxMana);
        tempMana = stats->currentMana;
    }
    // The timer starts over after each time-out and keeps running, so the reset below, with its
    // Training refill, repeats for as long as nothing restarts or pauses the count.
    if (!isPauseTimeCombo) timeCombo += world().time.deltaTime;
    if (timeCombo > kComboTimeOut) {
        timeCombo = 0;
        Hide(gm.countHitEnemy.Get());
        countCombo = 0;
        // Training: the local fighter is whole again once this fighter's combo on it has ended.
        if (local && local->statusCharacter && GamePrefs(world()).IsMode("Training"))
            local->statusCharacter->currentHP = local->statusCharacter->maxHP;
    }
    // The damaged bar trails the HP bar. If a combo takes HP from 100 to 70, the HP bar shows 70
    // at once while this one stays at 100 until the local fighter's combo count is back to 0.
    if (local && local->countCombo == 0 && gm.damagedBarEnemy)
        gm.damagedBarEnemy->sizeDelta = HPBarSize(stats->currentHP, stats->maxHP);
}

// ---------------------------------------------------------------- the computer opponent's steps

void Enemy::DoubleTapFromComputer() {
    Animator* a = animator.Get();
    // Toward the opponent an evade, away a step back; asked again while in it, the request is withdrawn.
    auto request = [&](bool towardOpponent) {
        if (!a) return;
        bool evade = towardOpponent;
        bool inIt = evade ? isEvadeAnimation : isStepBackAnimation;
        int id = evade ? idEvade : idStepBack;
        if (inIt) a->ResetTrigger(id);
        else a->SetTrigger(id);
    };

    // direction is 1 when the opponent lies toward +x. A right double tap is then an evade and a
    // left one a step back; with direction -1 the two change places.
    DoubleTaps taps = CountDoubleTaps(isPressDAI, isPressAAI);
    if (taps.right) request(direction == 1);
    if (taps.left) request(direction == -1);
}

void Enemy::MirrorIdleAndHits(uint32_t s) {
    if (s == kIdle) {
        thuTuAttack = 0;
        isIdleAnimation = true;
        isInscreaseMana = true;
        // Limits this block to the first frame of each stay in Idle; the else branch arms it again
        // once the state has been left.
        if (onceTimeIdle) {
            SetLayerCollisionPlayerEnemy(1);
            if (Animator* a = animator.Get()) {
                // Only attacks 5 to 9 and the skill are cleared on entering Idle. Requests for
                // attacks 1 to 4 are left standing.
                for (int n = 5; n <= 9; ++n)
                    if (a->GetBool(AttackId(n))) a->SetBool(AttackId(n), false);
                if (a->GetBool(idSkill)) a->SetBool(idSkill, false);
            }
            onceTimeIdle = false;
        }
        // Cleared on each Idle frame, so these count how often an attack was entered since the
        // last Idle.
        countAttack1 = countAttack2 = countAttack3 = countAttack4 = countAttack5 = countAttack6 = countAttack7 =
            countAttack8 = countAttack9 = 0;
    } else {
        onceTimeIdle = true;
        isIdleAnimation = false;
    }
    isHit01Animation = s == kHit01;
    isHit02Animation = s == kHit02;
    isHit03Animation = s == kHit03;
    isHitKnockdownAnimation = s == kHitKnockdown;
    isGetUpAnimation = s == kGetUp;
    // Being hit or getting up breaks the chain, so no attack number stays recorded. The attack
    // counts are kept until Idle.
    if (isHit01Animation || isHit02Animation || isHit03Animation || isHitKnockdownAnimation || isGetUpAnimation) {
        thuTuAttack = 0;
        isInscreaseMana = true;
    }
}

// GuardThreat and HeldDirections compare direction later in the frame, so this has to come before
// them. DoubleTapFromComputer runs earlier and uses direction as it stood before this update.
void Enemy::SettleFacing() {
    ScheduleSwapOnDirectionChange();
    ApplyPendingSwap();
    RecomputeDirection();
}

// Writes what a blow from this fighter would do into the local fighter, the one who would take it.
// It is repeated on each frame of the attack, so the values always match the running move.
void Enemy::WriteAttackRecord(int n, Player* local, bool onlineCopy) {
    // Attack10 is recorded as 9, yet its damage and force are still looked up under 10. The number
    // is recorded even when the local fighter or the stats are missing.
    thuTuAttack = n == 10 ? 9 : n;
    StatusCharacter* stats = statusCharacter.Get();
    if (!local || !stats) return;
    local->damaged = *stats->DamagedAttack(n);
    // The knockdown move leaves the push and the mark to its SetKnockdown event; so does the other
    // player's Attack4, as the local fighter's own.
    bool knockdownMove = (n == 7 && knockdownAtAttack == KnockdownAtAttack::Attack7) ||
                         (n == 8 && knockdownAtAttack == KnockdownAtAttack::Attack8);
    bool lightAttack4 = n == 4 && onlineCopy;
    // Damage is already set at this point; only forceHitX and isKnockdown are left untouched. With
    // KnockdownAtAttack::Attack7, for instance, attack 7 returns here and attack 8 goes on to the
    // normal values below.
    if (knockdownMove || lightAttack4) {
        local->maxTimeHit = kHitStopShort;
        return;
    }
    local->forceHitX = *stats->ForceHitAttack(n);
    local->maxTimeHit = kHitStopNormal;
    local->isKnockdown = false;
}

void Enemy::WriteSkillRecord(Player* local) {
    isInscreaseMana = false;
    thuTuAttack = 10;
    isSkillAnimation = true;
    StatusCharacter* stats = statusCharacter.Get();
    // onceTime1 makes this happen once per skill; without it the mana cost would be taken on each
    // frame. Both callers arm it again when the state is not Skill. If the local fighter is
    // missing, the cost waits until it is there.
    if (onceTime1 && local && stats) {
        local->isKnockdown = false;
        local->forceHitX = stats->forceHitSkill;
        local->damaged = stats->damagedSkillNormal;
        stats->currentMana -= kSkillCost;
        onceTime1 = false;
    }
    if (local) local->maxTimeHit = kHitStopShort;
}

void Enemy::MirrorStatesAsComputer(uint32_t s, Player* local) {
    Animator* a = animator.Get();
    if (!a) return;
    for (int n = 1; n <= 9; ++n) {
        // Not being in attack n clears its flag and arms its edge, ready to count the next entry.
        if (s != kAttack[n]) {
            AttackFlag(n) = false;
            AttackEdge(n) = true;
            continue;
        }
        WriteAttackRecord(n, local, false);
        AttackFlag(n) = true;
        // Asking for the same attack again while it plays is dropped, so it does not repeat by
        // itself afterwards.
        a->ResetTrigger(AttackId(n));
        // Counts entries, not frames: 30 frames in Attack2 write the record 30 times but raise
        // CountAttack(2) by 1.
        if (AttackEdge(n)) {
            CountAttack(n) += 1;
            AttackEdge(n) = false;
        }
        // Drops an evade or step back left pending from before the attack. TakeComputerRequests
        // runs later in the frame, so a request taken there is not lost here.
        a->ResetTrigger(idEvade);
        a->ResetTrigger(idStepBack);
        isInscreaseMana = true;
    }
    // Attack10 counts as the ninth in the chain and keeps no flag of its own here.
    if (s == kAttack[10]) {
        WriteAttackRecord(10, local, false);
        a->ResetTrigger(idEvade);
        a->ResetTrigger(idStepBack);
        isInscreaseMana = true;
    }
    isAttack10Animation = false;

    if (s == kSkill) {
        WriteSkillRecord(local);
        a->ResetTrigger(idSkill);
    } else {
        onceTime1 = true;
        isSkillAnimation = false;
    }
    isEvadeAnimation = s == kEvade;
    isStepBackAnimation = s == kStepBack;
    if (isEvadeAnimation) a->ResetTrigger(idEvade);
    if (isStepBackAnimation) a->ResetTrigger(idStepBack);
    isGaurdAnimation = s == kGaurd;
    isBlockAnimation = s == kBlock;
    isWalkBackAnimation = s == kWalkBack;
    // Moving, evading or guarding ends the chain, so the recorded attack number returns to 0.
    if (isEvadeAnimation || isStepBackAnimation || isGaurdAnimation || isBlockAnimation || isWalkBackAnimation ||
        s == kRun) {
        thuTuAttack = 0;
        isInscreaseMana = true;
    }
    // Whichever step lowered the parameter, the start flag follows it here.
    if (!a->GetBool(idRun)) isStartRun = false;
    if (!a->GetBool(idWalkBack)) isStartWalkBack = false;
}

void Enemy::MirrorStatesAsCopy(uint32_t s, Player* local) {
    for (int n = 1; n <= 9; ++n) {
        // Flag and edge are read straight off the state. Unlike the computer role, the copy counts
        // no entries and withdraws no triggers here.
        AttackFlag(n) = s == kAttack[n];
        AttackEdge(n) = s != kAttack[n];
        if (s != kAttack[n]) continue;
        WriteAttackRecord(n, local, true);
        isInscreaseMana = true;
    }
    isAttack10Animation = s == kAttack[10];
    if (isAttack10Animation) {
        WriteAttackRecord(10, local, true);
        isInscreaseMana = true;
    }
    if (s == kSkill) {
        WriteSkillRecord(local);
    } else {
        onceTime1 = true;
        // The local fighter's flag lasts until Idle, but the copy mirrors no Idle: kept until then,
        // it would stay set after the first Skill and zero this fighter's push-back every frame.
        isSkillAnimation = false;
    }
    isEvadeAnimation = s == kEvade;
    isStepBackAnimation = s == kStepBack;
    isGaurdAnimation = s == kGaurd;
    // The computer role makes this call on entering Idle through MirrorIdleAndHits, which the copy
    // does not run.
    if (isGaurdAnimation) SetLayerCollisionPlayerEnemy(1);
    isBlockAnimation = s == kBlock;
    isDefenseSkillAnimation = s == kDefenseSkill;
    isWalkBackAnimation = s == kWalkBack;
    if (isEvadeAnimation || isStepBackAnimation || isGaurdAnimation || isBlockAnimation || isDefenseSkillAnimation ||
        isWalkBackAnimation || s == kRun) {
        thuTuAttack = 0;
        isInscreaseMana = true;
    }
    if (Animator* a = animator.Get()) {
        if (!a->GetBool(idRun)) isStartRun = false;
        if (!a->GetBool(idWalkBack)) isStartWalkBack = false;
    }
}

void Enemy::MirrorRun(uint32_t s, GameManager& gm) {
    isRunAnimation = s == kRun;
    if (!gm.runningSoundEnemy) return;
    // The sound is silenced by volume and not stopped. The preference is read again each frame, so
    // a changed setting is heard at once.
    gm.runningSoundEnemy->volume = isRunAnimation ? GamePrefs(world()).EffectSoundVolume() : 0;
}

void Enemy::GuardThreat(const Player* local, bool spareKnockedDown) {
    Animator* a = animator.Get();
    if (!a) return;
    // An active defender box on the local fighter means an attack to guard against.
    bool threat = local && local->boxDefender && local->boxDefender->activeSelf();
    if (threat) {
        // The guard drops unless this fighter still holds away from the attack.
        if (direction == 1 && !isPressA) a->SetBool(idGaurd, false);
        if (direction == -1 && !isPressD) a->SetBool(idGaurd, false);
        return;
    }
    bool down = isHitKnockdownAnimation || isGetUpAnimation;
    // The threat is gone, so the guard is lowered once and isCanGaurd closed. The computer role
    // passes true and keeps both while knocked down or getting up.
    if (isCanGaurd && !(spareKnockedDown && down)) {
        isCanGaurd = false;
        a->SetBool(idGaurd, false);
    }
}

void Enemy::HeldDirections(uint32_t s) {
    Animator* a = animator.Get();
    if (!a) return;
    bool stunned = isHit01Animation || isHit02Animation || isHit03Animation || isHitKnockdownAnimation;
    // Running and walking back need the facing to agree with direction. With direction 1 and
    // facing +x, holding D runs and holding A walks back; while the fighter still faces the wrong
    // way, neither key moves it.
    bool facesPlusX = FacingSign() > 0;
    bool movable = IsMovable(s);

    if (isPressD && !stunned) {
        if (direction == 1 && facesPlusX) {
            // The parameter is raised only from a state that may start running, but RunMotion is
            // called in the other unstunned states too.
            if (movable) a->SetBool(idRun, true);
            RunMotion();
        } else if (direction == -1 && !facesPlusX) {
            if (movable) a->SetBool(idWalkBack, true);
            WalkBackMotion();
        }
    }
    // Times a guard held with no threat and drops it after kGuardWithoutThreat seconds. While
    // isCanGaurd holds, the clock stays at 0.
    if (isCanGaurd) {
        timeGaurdGetup = 0;
    } else if (isGaurdAnimation) {
        timeGaurdGetup += world().time.deltaTime;
        if (timeGaurdGetup > kGuardWithoutThreat) {
            a->SetBool(idGaurd, false);
            timeGaurdGetup = 0;
        }
    }
    // Not subject to the stunned test above, because a guard may be raised during a knockdown.
    if (isPressD && direction == -1) GuardWhileHoldingAway();
    // Acts once per release: clearing the latch keeps later frames without the key from lowering
    // the parameters and stopping the fighter again.
    if (!isPressD && onceTimePressUpD) {
        ReleaseDirection(direction == 1);
        onceTimePressUpD = false;
    }

    // The mirror image of the D branch: toward -x, direction 1 means walking back and -1 means
    // running.
    if (isPressA && !stunned) {
        if (direction == 1 && facesPlusX) {
            if (movable) a->SetBool(idWalkBack, true);
            WalkBackMotion();
        } else if (direction == -1 && !facesPlusX) {
            if (movable) a->SetBool(idRun, true);
            RunMotion();
        }
    }
    if (isPressA && direction == 1) GuardWhileHoldingAway();
    if (!isPressA && onceTimePressUpA) {
        ReleaseDirection(direction == -1);
        onceTimePressUpA = false;
    }
}

void Enemy::GuardWhileHoldingAway() {
    Animator* a = animator.Get();
    if (!a) return;
    // With isCanGaurd set, the guard may rise from anything but an evade or step back. Without it,
    // only a fighter knocked down or getting up may raise it.
    bool raise =
        isCanGaurd ? !(isStepBackAnimation || isEvadeAnimation) : (isHitKnockdownAnimation || isGetUpAnimation);
    if (!raise) return;
    a->SetBool(idGaurd, true);
    // HeldDirections may have raised idWalkBack for the same key earlier in this frame, so it is
    // lowered here to let the guard win.
    a->SetBool(idWalkBack, false);
}

void Enemy::ReleaseDirection(bool towardOpponent) {
    Animator* a = animator.Get();
    if (!a) return;
    uint32_t s = CurrentState();
    if (towardOpponent) {
        a->SetBool(idRun, false);
        // Velocity is cleared only while actually running, so releasing the key in another state,
        // such as a hit, does not cancel that state's motion.
        if (s == kRun) SetVelocity(Vector3::Zero());
        isStartRun = false;
    } else {
        a->SetBool(idWalkBack, false);
        if (s == kWalkBack) SetVelocity(Vector3::Zero());
        isStartWalkBack = false;
    }
}

void Enemy::TestKeys(const Input& input, uint32_t s) {
    Animator* a = animator.Get();
    if (!a) return;
    const KeyCode keys[4] = {KeyCode::B, KeyCode::V, KeyCode::C, KeyCode::X};
    // Keys map by position: C is keys[2], so it asks for Attack3. Pressing it while Attack3 plays
    // withdraws the trigger instead of queueing a repeat.
    for (int n = 1; n <= 4; ++n) {
        if (!input.GetKeyDown(keys[n - 1])) continue;
        if (s == kAttack[n]) a->ResetTrigger(AttackId(n));
        else a->SetTrigger(AttackId(n));
    }
}

void Enemy::TakeComputerRequests(uint32_t s) {
    Animator* a = animator.Get();
    if (!a) return;
    // Unrequested, the triggers are withdrawn every frame: a double tap's evade lasts this frame only.
    if (isEvade) {
        // A request made while already evading is used up without queueing a second evade.
        if (s == kEvade) a->ResetTrigger(idEvade);
        else a->SetTrigger(idEvade);
        // Cleared whether or not the trigger was set, so the computer opponent has to ask again
        // for each evade.
        isEvade = false;
    } else {
        a->ResetTrigger(idEvade);
    }
    if (isStepBack) {
        if (s == kStepBack) a->ResetTrigger(idStepBack);
        else a->SetTrigger(idStepBack);
        isStepBack = false;
    } else {
        a->ResetTrigger(idStepBack);
    }
}

}  // namespace kestrune
