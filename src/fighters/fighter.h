// Fighter: what the two fighter controllers, Player (the local fighter) and Enemy (the opponent),
// share: their references, animation parameter ids, state flags, attack chain, move presses,
// movement and facing, the incoming-hit record and hit sequence, the defense-skill stagger, the HUD
// counters and the effect anchors, with the defaults both start from, plus the set-up steps and the
// animation events they have in common. Depends on behaviour.h and the fighter data components.
#pragma once

#include <string_view>
#include <vector>

#include "content/fighter_types.h"
#include "fighters/fighter_enums.h"
#include "fighters/side_convention.h"
#include "fighters/strike_contacts.h"
#include "fighters/throw_weapon.h"
#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/template_registry.h"

namespace kestrune {

class Animator;
struct Collision;
class GameManager;
class GameObject;
class ListCombo;
class NetworkView;
class Rigidbody;
class StatusCharacter;
class Transform;

class Fighter : public Behaviour {
    KESTRUNE_COMPONENT(Fighter)
public:
    // ---- references and identity ----
    TypeController typeController = TypeController::Player;
    Ref<Animator> animator;
    Ref<Rigidbody> rigidbody;
    Ref<Transform> myTransform;
    Ref<Transform> rootPosition;  // child "RootPosition": its world x is the fighter's place on the line
    Ref<GameObject> boxAttack;    // child "BoxAttack"
    Ref<GameObject> boxDefender;  // child "BoxDefender": the guard zone
    Ref<StatusCharacter> statusCharacter;
    Ref<ListCombo> listCombo;
    // from0 .. from9 of `listCombo`, index = thuTuAttack: the very lists of the component (same object).
    std::vector<std::vector<int>*> listFromAll;
    Ref<NetworkView> networkView;
    KnockdownAtAttack knockdownAtAttack = KnockdownAtAttack::Attack8;

    // ---- animation parameter ids (hashes of the names, computed on first enable) ----
    int idRun = 0, idWalkBack = 0;
    int idAttack1 = 0, idAttack2 = 0, idAttack3 = 0, idAttack4 = 0, idAttack5 = 0, idAttack6 = 0, idAttack7 = 0,
        idAttack8 = 0, idAttack9 = 0;
    int idSkill = 0, idEvade = 0, idStepBack = 0, idGaurd = 0, idDefenseSkill = 0;

    // ---- state flags: true while the current animation state has that name ----
    bool isIdleAnimation = false, isRunAnimation = false, isWalkBackAnimation = false;
    bool isAttack1Animation = false, isAttack2Animation = false, isAttack3Animation = false, isAttack4Animation = false,
         isAttack5Animation = false, isAttack6Animation = false, isAttack7Animation = false, isAttack8Animation = false,
         isAttack9Animation = false, isAttack10Animation = false;
    bool isSkillAnimation = false, isEvadeAnimation = false, isStepBackAnimation = false;
    bool isGaurdAnimation = false, isBlockAnimation = false, isDefenseSkillAnimation = false;
    bool isHit01Animation = false, isHit02Animation = false, isHit03Animation = false;
    bool isHitKnockdownAnimation = false, isGetUpAnimation = false;

    // ---- attack chain ----
    int thuTuAttack = 0;  // the follow-up list in force: 0 neutral, 1..9 attacks, 10 the Skill
    int countAttack1 = 0, countAttack2 = 0, countAttack3 = 0, countAttack4 = 0, countAttack5 = 0, countAttack6 = 0,
        countAttack7 = 0, countAttack8 = 0, countAttack9 = 0;
    bool onceTimeAttack1 = false, onceTimeAttack2 = false, onceTimeAttack3 = false, onceTimeAttack4 = false,
         onceTimeAttack5 = false, onceTimeAttack6 = false, onceTimeAttack7 = false, onceTimeAttack8 = false,
         onceTimeAttack9 = false;
    bool onceTime1 = false;     // the Skill's one-time cost and hit values are still to apply
    bool onceTimeIdle = false;  // the Idle clean-up is still to run
    bool isInscreaseMana = true;

    // ---- move presses and the double tap ----
    bool isPressD = false, isPressA = false;  // right (+x) / left (-x) held, as the movement sees it
    bool onceTimePressUpD = false, onceTimePressUpA = false;
    int countPressD = 0, countPressA = 0;
    float timePressD = 0, timePressA = 0;
    bool onceTimePressD = false, onceTimePressA = false;

    // ---- movement, facing and guard ----
    float speedRun = 20;
    float speedWalkBack = 5;
    int direction = 0;  // +1 while the opponent's root is at larger x, else -1
    int tempDirection = 0;
    int beforeDirection = 0;
    Vector3 positionEnemy;
    Vector3 firstPosition;
    float firstScaleZ = 0;
    bool isSwapDirectionNormal = false;
    bool isStartRun = false, isStartWalkBack = false;
    bool isAllowStartRun = false, isAllowStartWalkBack = false;
    bool onceTimeStartRun = false, onceTimeStartWalkBack = false;
    bool isMove = false, isHandleStopVelocity = false;
    bool isCanGaurd = false;
    float timeGaurdGetup = 0;

    // ---- incoming-hit record (written by the other fighter) and the hit sequence ----
    float forceHitX = 300;
    float damaged = 0;
    float maxTimeHit = 0.08f;  // hit-stop seconds
    bool isKnockdown = false;
    int extraForce = 0;  // push-back counter as an attacker
    int thuTuAnimationHit = 0;
    int idHit = 0;
    bool onceTimeHit1 = false, onceTimeHit2 = false, onceTimeHit3 = false, onceTimeHit4 = false;
    bool onceTimeHit5 = true;  // the rating changes once per fight
    bool isStart = false;
    float time = 0;
    int temp = 0;
    float timeDie = 0;
    bool isStartHandleDie = false;
    bool onceTimeIsStart = true;
    int valueCamera = 0;

    // ---- defense-skill stagger ----
    bool isEffectDefense = false, onceTimeEffectDefense = false;
    float timeEffectDefense = 0;

    // ---- HUD and combo counter ----
    float tempHP = -1, tempMana = -1;  // the values last drawn on the bars
    int countCombo = 0;
    float timeCombo = 0;
    bool isPauseTimeCombo = false;

    // ---- effect anchors ----
    TemplateRef slashVFX;
    Ref<Transform> positionSlashVFX1, positionSlashVFX2;
    TemplateRef hitVFX;
    Ref<Transform> positionHitVFXTrai, positionHitVFXPhai;
    Ref<GameObject> cinematicCameraLeft, cinematicCameraRight;
    TemplateRef throwWeaponGO;
    Ref<Transform> positionThrowWeapon1, positionThrowWeapon2;

    // ---- animation events both controllers answer ----
    void SetFalseAllAttackAnimator();  // "Attack1" .. "Attack9" false
    void SetIsStartRun() { isStartRun = true; }
    void SetIsStartWalkBack() { isStartWalkBack = true; }

    // ---- movement, facing and contact with the opponent (fighter_movement.cpp) ----
    void SetSwapDirection();  // a pending facing flip is carried out now
    // 0: this side's layer pairs stop colliding and the facing is kept in beforeDirection;
    // non-zero: they collide again unless the opponent is evading, knocked down or getting up.
    void SetLayerCollisionPlayerEnemy(int value);
    // This side's layer pairs collide, whatever an earlier round left in the World's matrix.
    void CollideWithOpponent();
    void AddForceAttackX(float forceX);  // along the facing
    void AddForceAttackXNguoc();         // backwards, 200 per unit of extraForce
    void AddForceAttackY(float forceY);
    void AddForceEvade(float forceX);  // along the facing kept by SetLayerCollisionPlayerEnemy(0)
    void Stop();
    // +1 while the fighter faces +x, -1 otherwise, whichever way its template is mirrored.
    int FacingSign() const;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;

    // ---- hits and damage: animation events and the effects of a clean hit (fighter_hits.cpp) ----
    void Hit(int id);     // a reaction clip's damage moment: 0 clean, non-zero blocked
    void SetKnockdown();  // the knockdown move arms the opponent
    void SetTimeScale(float value);
    void CreateHitVFX();  // the hit spark on the anchor of the side the fighter faces
    void PlayHitSound();  // through the fight scene's sound player
    // ---- the sounds the block and walk-back clips ask for (fighter_sounds.cpp) ----
    void PlayBlockSound();
    void PlayWalkBackSound();
    void PlaySwingSound();  // slashes and thrown weapons

    // True while the animator's current state on layer 0 is `stateHash` (an anim:: name).
    bool IsInState(uint32_t stateHash) const;

protected:
    // ---- effects, cinematic camera and thrown weapon (fighter_effects.cpp); each controller's
    // animation events pick the anchors, the frozen opponent and the weapon's side ----
    // A slash at `anchor`, turned by -180 about x and z when `mirrored`, then the swing sound.
    void SpawnSlash(Transform* anchor, bool mirrored);
    // The skill's cinematic: the main camera off, `frozen` stopped, the skill look, the camera of the
    // facing on; `holdOpponent` also starts HandleStopCameraEffect.
    void StartCinematic(Animator* frozen, bool holdOpponent);
    // Back to the main camera, blending from the pose of the camera that was on; `frozen` runs again.
    void EndCinematic(Animator* frozen);
    // While valueCamera is 1 the opponent is held still, one frame after it changes it ends.
    Sequence HandleStopCameraEffect();
    // `weapon` at `anchor`, flying along `flightDirection`, its scale z negated when `flipScale`.
    void SpawnThrowWeapon(const TemplateRef& weapon, Transform* anchor, int flightDirection, bool flipScale,
                          Owner owner, const char* tag);
    // Offline, or online on the phone that owns this fighter.
    bool IsDrivenHere() const;
    bool IsOnlineMatch() const;
    // The Player side of the copy of the other phone's fighter: a clip's event reaches the copy's
    // Enemy side too, which alone answers the events that show or sound something.
    bool LeavesEffectsToCopy() const;

public:
protected:
    // ---- hits and damage: the opponent's strikes touching this fighter now (player_hits.cpp,
    // enemy_hits.cpp) ----
    StrikeContacts strikeContacts_;

    // ---- the double tap of the two held directions (fighter_double_tap.cpp) ----
    // Sets isPressD / isPressA and their release flags from this frame's holds; a side is true
    // when its press is the second tap. At most one side is true in a frame.
    struct DoubleTaps {
        bool right = false, left = false;
    };
    DoubleTaps CountDoubleTaps(bool holdRight, bool holdLeft);

    // ---- the defense-skill stagger both controllers run at the start of their step (fighter_hits.cpp) ----
    // The pulsing zoom while staggered (the guard's first frame held unless the fighter is in its
    // Skill, knocked down or getting up), the camera and time back to normal once it ends. True
    // while the stagger holds the fighter this frame.
    bool RunDefenseEffect(GameManager& gm);

    // ---- per-frame movement steps both controllers run, in this order (fighter_movement.cpp) ----
    // A new `direction` schedules a facing flip; true when it did.
    bool ScheduleSwapOnDirectionChange();
    // The pending flip at once in the states that allow it; Run and Walk Back drop the presses.
    void ApplyPendingSwap();
    // From the roots' x: the flip therefore always acts one frame late.
    void RecomputeDirection();
    void RunMotion();       // holding toward the opponent while facing it
    void WalkBackMotion();  // holding away while facing the opponent
    void HandleVelocityStop();
    void HandleDriftPin();
    // Collisions back on with the bodies inside each other: both move apart along x, half each,
    // a fighter against a wall stopping there while the other goes the rest (never through it).
    void SeparateFrom(Fighter& opponent);
    // The shared effect of SetIsAllowStartRun / SetIsAllowStartWalkBack: type 1 closes the window,
    // type 0 opens it and carries out a pending flip when the facing disagrees with `direction`.
    void AllowStartRun(int type);
    void AllowStartWalkBack(int type);
    Vector3 Velocity() const;
    void SetVelocity(Vector3 v);
    float RootX() const;  // own "RootPosition" x (the object's x without one)
    // Scale z for facing the opponent on side `towards` (+1 / -1), keeping scale x and y.
    void WriteFacing(int towards);
    // The opponent's side and template mirror; the opponent sets kOpponentSide.
    const SideConvention* side_ = &kLocalSide;

    // Creation, step 1: own animator, body, stats and transform, child "RootPosition".
    void BindOwnComponents();
    // First enable: the parameter names hashed into the ids.
    void HashParameterIds();
    // First enable: children "BoxAttack" / "BoxDefender", own ListCombo and listFromAll.
    void BindChainData();
    // The id of "Attack1" .. "Attack9" for n = 1 .. 9 (0 otherwise).
    int AttackId(int n) const;
    // countAttack1 .. countAttack9 for n = 1 .. 9 (n is clamped into that range).
    int& CountAttack(int n);
    // isAttack1Animation .. isAttack9Animation for n = 1 .. 9 (false otherwise).
    bool IsAttackAnimation(int n) const;
    // The same flag to write, and onceTimeAttack1 .. onceTimeAttack9 (n is clamped into 1 .. 9).
    bool& AttackFlag(int n);
    bool& AttackEdge(int n);
    // The entry of listFromAll at thuTuAttack; null during the Skill (10) or before first enable.
    const std::vector<int>* ListInForce() const;
    // Copies the template's reflected list `listFromAll` as values (inspector and scenarios).
    std::vector<std::vector<int>> listFromAllValues() const;
};

// HP and mana bar widths of the HUD: lerp(0, 890, hp / maxHP) and lerp(0, 360, mana / maxMana).
Vector2 HPBarSize(float hp, float maxHP);
Vector2 ManaBarSize(float mana, float maxMana);

}  // namespace kestrune
