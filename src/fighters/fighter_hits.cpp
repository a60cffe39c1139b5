// The hit sequence's shared steps and the animation events both fighters answer the same way:
// Hit, SetKnockdown, SetTimeScale, the hit effect and sound of a clean hit, and the defense skill's
// stagger both run at the start of their per-frame step.
#include "fighters/fighter_hits.h"

#include <string>

#include "fighters/animation_names.h"
#include "fighters/enemy.h"
#include "fighters/fight_rules.h"
#include "fighters/fighter.h"
#include "fighters/player.h"
#include "fighters/status_character.h"
#include "match/game_manager.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/game_object.h"
#include "platform/rigidbody.h"
#include "platform/text.h"
#include "platform/transform.h"
#include "platform/world.h"
#include "state/game_prefs.h"

namespace kestrune {

namespace {

// Runs a hit as small steps over flags and timers stored on the victim. Hit resets the timers and
// arms the once-only flags; the hit start then applies push, damage, mana and freeze, the shake
// runs until maxTimeHit, and EndHit restores speed, camera and time. Death is a chain in which
// each step opens the next: StartDeath plays "Die", StartDeathSlowMotion waits for that state and
// sets isStartHandleDie, and ShowResultTitle counts from there. The steps can be called on every
// fixed step because the flags stop repeats.
constexpr float kHitFieldOfView = 52;
constexpr float kNormalFieldOfView = 55;
constexpr float kDeathFieldOfView = 45;
// The defense skill's stagger: zoomed in, then out, and again while it lasts.
constexpr float kStaggerZoomIn = 0.08f;
constexpr float kStaggerZoomOut = 0.11f;
constexpr float kStaggerFieldOfView = 52;
constexpr float kDeathTimeScale = 0.35f;
constexpr float kResultDelay = 0.5f;  // seconds of fixed-step time into the slow motion
constexpr float kShakeStep = 0.02f;
constexpr float kKnockdownForce = 2000;
constexpr float kKnockdownHitStop = 0.08f;
constexpr float kDefenseSkillPush = -3000;
constexpr float kTrainingFloorHP = 10;
constexpr int kLightReactionCount = 4;

void SetFieldOfView(GameManager& gm, float degrees) {
    if (!gm.mainCamera) return;
    if (Camera* camera = gm.mainCamera->GetComponent<Camera>()) camera->fieldOfView = degrees;
}

void SetAnimatorSpeed(Fighter* fighter, float speed) {
    if (fighter && fighter->animator) fighter->animator->speed = speed;
}

// Limits only the top: 95 plus 10 with a cap of 100 gives 100.
void AddCapped(float& value, float amount, float cap) {
    value += amount;
    if (value > cap) value = cap;
}

float FixedStep(const Fighter& f) { return f.world().time.fixedDeltaTime; }

// The match controller of the fighter's own World, whichever World is being stepped.
GameManager* MatchOf(const Fighter& f) { return f.world().GetInstance<GameManager>(); }

}  // namespace

// ---------------------------------------------------------------- animation events

void Fighter::Hit(int id) {
    // Zero means a clean hit and any other value a blocked one; BeginHitStart and TakeHitDamage
    // branch on it.
    idHit = id;
    time = 0;
    temp = 0;
    timeDie = 0;
    isStartHandleDie = false;
    // onceTimeHit5 is left out on purpose of the rating: StartDeathSlowMotion clears it after the
    // change, and arming it here would let another hit sequence change the rating again.
    onceTimeHit1 = onceTimeHit2 = onceTimeHit3 = onceTimeHit4 = true;
    isStart = true;
}

// Prepares the opponent, not this fighter. PlayReaction reads isKnockdown at the contact and
// clears it when the knockdown animation starts, so this event has to come before the contact.
void Fighter::SetKnockdown() {
    Fighter* opponent = hits::OpponentOf(*this);
    if (!opponent || !statusCharacter) return;
    opponent->isKnockdown = true;
    opponent->forceHitX = kKnockdownForce;
    opponent->damaged = statusCharacter->damagedSkillKnockdown;
}

// The scale belongs to the whole world, so it slows both fighters; EndHit and ShowResultTitle are
// among the steps that set it back to 1.
void Fighter::SetTimeScale(float value) { world().time.timeScale = value; }

void Fighter::CreateHitVFX() {
    if (LeavesEffectsToCopy()) return;
    // The spark sits on the anchor of the side the fighter faces, whichever template convention.
    Transform* anchor = transform().localScale.z > 0 ? positionHitVFXTrai.Get() : positionHitVFXPhai.Get();
    if (hitVFX.empty() || !anchor) return;
    GameObject* spark = world().Instantiate(hitVFX, anchor->position(), anchor->rotation());
    if (!spark) return;
    spark->SetParent(&anchor->gameObject());
    // Set after parenting, so the spark has unit scale relative to its anchor.
    spark->transform().localScale = Vector3::One();
    world().Destroy(spark, 1.0f);
}

// Returns true while the stagger holds the fighter. Cleanup waits for the first call after
// isEffectDefense has gone false, whoever cleared it, and runs once.
bool Fighter::RunDefenseEffect(GameManager& gm) {
    Animator* a = animator.Get();
    if (isEffectDefense) {
        timeEffectDefense += world().time.deltaTime;
        // With frames of 0.03 s the timer reads 0.03 and 0.06 (zoomed in), 0.09 (zoomed out), then
        // 0.12, which resets it to 0 and leaves the camera alone for that frame.
        if (timeEffectDefense < kStaggerZoomIn) SetFieldOfView(gm, kStaggerFieldOfView);
        else if (timeEffectDefense < kStaggerZoomOut) SetFieldOfView(gm, kNormalFieldOfView);
        else timeEffectDefense = 0;
        // These states break the stagger. This call still returns true; the next one restores the
        // camera, guard flag and time scale.
        if (IsInState(anim::kSkill) || IsInState(anim::kHitKnockdown) || IsInState(anim::kGetUp)) {
            SetLayerCollisionPlayerEnemy(1);
            isEffectDefense = false;
        } else if (a) {
            // Held in the first frame of the guard while the stagger lasts.
            a->SetBool(idGaurd, true);
            a->Play("Gaurd", 0, 0);
        }
        isMove = true;
        // Arms the cleanup below; without it the guard parameter would stay set after the stagger.
        onceTimeEffectDefense = true;
        return true;
    }
    if (onceTimeEffectDefense) {
        timeEffectDefense = 0;
        SetFieldOfView(gm, kNormalFieldOfView);
        if (a) a->SetBool(idGaurd, false);
        onceTimeEffectDefense = false;
        world().time.timeScale = 1;
    }
    return false;
}

namespace hits {

// The lookup goes through the match controller on each call, and its reference may be empty, so
// callers test the result.
Fighter* OpponentOf(const Fighter& fighter) {
    GameManager* gm = MatchOf(fighter);
    if (!gm) return nullptr;
    if (fighter.typeController == TypeController::Player) return gm->enemy.Get();
    return gm->player.Get();
}

bool IsTraining(const Fighter& fighter) { return GamePrefs(fighter.world()).IsMode("Training"); }

// ---------------------------------------------------------------- guard window and reaction

void OpenGuardWindow(Fighter& fighter) { fighter.isCanGaurd = true; }

void PlayReaction(Fighter& fighter, Collider& other, bool isWeapon) {
    static constexpr const char* kLightReactions[kLightReactionCount] = {"Hit01", "Hit03", "Hit01", "Hit02"};
    Animator* animator = fighter.animator.Get();
    if (animator) {
        // The block animation counts as guarding only while the guard parameter is still set;
        // otherwise the next contact lands as a normal reaction.
        bool guarding =
            fighter.IsInState(anim::kGaurd) || (fighter.IsInState(anim::kBlock) && animator->GetBool(fighter.idGaurd));
        if (guarding) {
            // Starting again at time 0 lets a second blocked contact replay the animation from its
            // beginning.
            animator->Play("Block", 0, 0);
        } else if (fighter.isKnockdown) {
            animator->Play("Hit Knockdown");
            fighter.isKnockdown = false;
            // EndHit uses this force for the knock-back and ShakeDuringHitStop uses the time as
            // its limit, so both must be in place before those steps run.
            fighter.forceHitX = kKnockdownForce;
            fighter.maxTimeHit = kKnockdownHitStop;
        } else {
            // The counter also arrives from the other phone: keep any value inside the rotation.
            int next = ((fighter.thuTuAnimationHit % kLightReactionCount) + kLightReactionCount) % kLightReactionCount;
            // A counter of 5 gives index 1, "Hit03", and stores 2; a counter of -1 gives index 3,
            // "Hit02", and stores 0.
            animator->Play(kLightReactions[next]);
            fighter.thuTuAnimationHit = (next + 1) % kLightReactionCount;
        }
    }
    // Outside the animator branch, so a weapon is used up by a blocked contact too.
    if (isWeapon) fighter.world().Destroy(&other.gameObject());
}

// ---------------------------------------------------------------- the hit start

void BeginHitStart(Fighter& victim, Fighter& attacker, GameObject* counter, Text* counterText) {
    if (GameManager* gm = MatchOf(victim)) SetFieldOfView(*gm, kHitFieldOfView);
    // Clears leftover motion before the hit-stop, so it does not carry into the knock-back.
    if (victim.rigidbody) victim.rigidbody->SetVelocity(Vector3::Zero());

    // The test comes before the addition, so a value of 10 still grows to 12 and then stays there.
    if (attacker.extraForce <= 10 && victim.idHit != 0) attacker.extraForce += 2;
    attacker.AddForceAttackXNguoc();

    attacker.timeCombo = 0;
    if (counter) counter->SetActive(true);
    // Counts even when there is no counter object or text to show it, and blocked hits count as
    // well.
    attacker.countCombo += 1;
    if (counterText) counterText->text = std::to_string(attacker.countCombo);
}

// A clean hit ignores defense. A blocked one scales by it: damage 50 against defense 20 takes 50 *
// 80 / 100 = 40. Defense is expected to lie between 0 and 100, since a larger value would add HP.
void TakeHitDamage(Fighter& victim, bool applyToHP) {
    StatusCharacter* stats = victim.statusCharacter.Get();
    if (!stats) return;
    if (victim.idHit != 0) {
        if (applyToHP) stats->currentHP -= victim.damaged * (100 - stats->defense) / 100;
        return;
    }
    victim.CreateHitVFX();
    if (applyToHP) stats->currentHP -= victim.damaged;
    victim.PlayHitSound();
}

// Uses the damage before defense, so a blocked hit earns as much as a clean one: damage 100 gives
// the victim 5 and the attacker 10, each up to its own maximum.
void GainHitMana(Fighter& victim, Fighter& attacker) {
    if (StatusCharacter* stats = victim.statusCharacter.Get())
        AddCapped(stats->currentMana, victim.damaged / 20, stats->maxMana);
    if (!attacker.isInscreaseMana) return;
    if (StatusCharacter* stats = attacker.statusCharacter.Get())
        AddCapped(stats->currentMana, victim.damaged / 10, stats->maxMana);
}

// Has to follow TakeHitDamage and precede the HP tests: a hit that leaves -5 is lifted to 10, so
// the victim still counts as standing.
void KeepTrainingFloor(Fighter& victim) {
    StatusCharacter* stats = victim.statusCharacter.Get();
    if (stats && stats->currentHP <= kTrainingFloorHP) stats->currentHP = kTrainingFloorHP;
}

void StartHitStop(Fighter& victim, Fighter& attacker) {
    StatusCharacter* stats = victim.statusCharacter.Get();
    // Reads the HP after damage. A beaten victim is not frozen, because its death animation has to
    // play.
    if (!stats || stats->currentHP <= 0) return;
    SetAnimatorSpeed(&victim, 0);
    SetAnimatorSpeed(&attacker, 1);
}

// ---------------------------------------------------------------- shake and hit end

void ShakeDuringHitStop(Fighter& victim) {
    // Time advances before the test. With a step of 0.03 and a limit of 0.08, the calls at 0.03
    // and 0.06 move the victim and the one at 0.09 does not.
    victim.time += FixedStep(victim);
    if (victim.time >= victim.maxTimeHit) return;
    Transform& t = victim.transform();
    Vector3 p = t.position();
    p.x += victim.temp == 0 ? kShakeStep : -kShakeStep;
    t.SetPosition(p);
    // Flips the direction for the next step, so two steps cancel out and the shake does not drift.
    victim.temp = victim.temp == 0 ? 1 : 0;
}

// The attacker may be null; the victim is still released and pushed.
void EndHit(Fighter& victim, Fighter* attacker) {
    SetAnimatorSpeed(&victim, 1);
    SetAnimatorSpeed(attacker, 1);
    if (GameManager* gm = MatchOf(victim)) {
        SetFieldOfView(*gm, kNormalFieldOfView);
        gm->UseStageLook();
    }
    victim.world().time.timeScale = 1;
    // Pushed away from the attacker.
    if (victim.rigidbody) victim.rigidbody->AddForce({-victim.forceHitX * float(victim.direction), 0, 0});
    // Closes the sequence; StartLateDeath refuses to start while isStart is set.
    victim.isStart = false;
    victim.isMove = true;
    victim.onceTimeHit4 = false;
}

// ---------------------------------------------------------------- death and the fight's end

void ClearAllParameters(Fighter& f) {
    Animator* a = f.animator.Get();
    if (!a) return;
    // The size must match the list: with fewer names the remaining entries would be 0 and be
    // passed to SetBool as ids.
    const int ids[16] = {f.idRun,     f.idWalkBack, f.idAttack1, f.idAttack2,     f.idAttack3, f.idAttack4,
                         f.idAttack5, f.idAttack6,  f.idAttack7, f.idAttack8,     f.idAttack9, f.idSkill,
                         f.idEvade,   f.idStepBack, f.idGaurd,   f.idDefenseSkill};
    for (int id : ids) a->SetBool(id, false);
}

void StartDeath(Fighter& victim, Fighter* attacker, const char* winnerScoreKey) {
    if (!victim.onceTimeHit2) return;
    // Undoes any hit-stop first, since an animator at speed 0 could not play the death.
    SetAnimatorSpeed(&victim, 1);
    SetAnimatorSpeed(attacker, 1);
    if (victim.animator) victim.animator->Play("Die");
    if (GameManager* gm = MatchOf(victim)) {
        gm->statusGame = StatusGame::End;
        gm->isHandleEnd = false;
        // Both fighters may fall in the same fight: the round is counted once.
        if (gm->onceTimeScore) {
            Prefs& prefs = victim.world().prefs;
            prefs.SetInt(winnerScoreKey, prefs.GetInt(winnerScoreKey) + 1);
            gm->onceTimeScore = false;
        }
        gm->HandleScoreUI();
        gm->UseSkillLook();
    }
    victim.onceTimeHit2 = false;
}

void StartDeathSlowMotion(Fighter& victim, int eloChange) {
    // "Die" may not be current yet when StartDeath returns. The flag stays set until it is, so
    // later calls try again.
    if (!victim.onceTimeHit3 || !victim.IsInState(anim::kDie)) return;
    GameManager* gm = MatchOf(victim);
    if (gm) SetFieldOfView(*gm, kDeathFieldOfView);
    victim.world().time.timeScale = kDeathTimeScale;
    victim.isStartHandleDie = true;
    // Offline fights leave the rating alone and keep onceTimeHit5 set.
    if (gm && gm->statusNetwork == StatusNetwork::Online && victim.onceTimeHit5) {
        gm->ChangeElo(eloChange);
        victim.onceTimeHit5 = false;
    }
    victim.onceTimeHit3 = false;
}

void ShowResultTitle(Fighter& victim, const char* title) {
    if (!victim.isStartHandleDie) return;
    victim.timeDie += FixedStep(victim);
    if (victim.timeDie < kResultDelay) return;
    if (GameManager* gm = MatchOf(victim)) {
        if (gm->eloGO) gm->eloGO->SetActive(true);
        if (gm->titleGO) gm->titleGO->SetActive(true);
        if (gm->titleText) gm->titleText->text = title;
        SetFieldOfView(*gm, kNormalFieldOfView);
    }
    victim.world().time.timeScale = 1;
    // Ends the countdown, so the title and the time scale are set once per death.
    victim.isStartHandleDie = false;
}

// ---------------------------------------------------------------- after the hit sequence

void StopWhenOpponentDown(Fighter& fighter) {
    Fighter* opponent = OpponentOf(fighter);
    // Clears again on each call while the opponent is down, which also removes parameters set
    // since the last one.
    if (opponent && opponent->statusCharacter && opponent->statusCharacter->currentHP <= 0) ClearAllParameters(fighter);
}

void StartLateDeath(Fighter& f) {
    // A running sequence handles its own death, so this waits for isStart to be false;
    // onceTimeIsStart keeps a dead fighter from restarting the branch.
    if (!f.statusCharacter || f.statusCharacter->currentHP > 0 || f.isStart || !f.onceTimeIsStart) return;
    f.onceTimeHit2 = f.onceTimeHit3 = f.onceTimeHit4 = true;
    f.time = 0;
    f.temp = 0;
    f.timeDie = 0;
    f.isStartHandleDie = false;
    f.onceTimeIsStart = false;
    f.isStart = true;
}

// ---------------------------------------------------------------- the defense skill

void ApplyDefenseSkill(Fighter& performer, int type) {
    Fighter* opponent = OpponentOf(performer);
    if (type != 0) {
        // Only drops the flag; the opponent's next RunDefenseEffect call restores camera, guard
        // and time.
        if (opponent) opponent->isEffectDefense = false;
        return;
    }
    // Paid before the opponent is looked up, so the cost applies even when there is nobody to
    // stagger.
    if (performer.statusCharacter) performer.statusCharacter->currentMana -= kDefenseSkillCost;
    if (performer.animator) performer.animator->SetBool(performer.idDefenseSkill, false);
    if (!opponent) return;
    if (opponent->statusCharacter && opponent->statusCharacter->currentHP > 0) {
        opponent->isEffectDefense = true;
        // Pushed backwards along its own facing.
        if (!opponent->IsInState(anim::kSkill)) opponent->AddForceAttackX(kDefenseSkillPush);
    } else {
        // A beaten opponent must not be staggered, or RunDefenseEffect would keep playing the
        // guard over its death animation.
        opponent->isEffectDefense = false;
    }
}

}  // namespace hits
}  // namespace kestrune
