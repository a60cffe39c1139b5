// Player: the controller of the local fighter (offline, or the fighter this phone owns online; on
// the other phone its copy receives the mirrored animation parameters). It adds the on-screen arrow
// presses, the per-attack timers and the online parameter mirror to the shared fighter data, wires
// the on-screen controls on first enable, answers their clicks, and runs the per-frame step: state
// mirror, attack chain, opponent record, HUD, input, facing and movement. Depends on fighter.h and
// the match controller's HUD.
#pragma once

#include <string>
#include <vector>

#include "fighters/fighter.h"
#include "platform/value.h"

namespace kestrune {

class GameManager;
class Input;

class Player : public Fighter {
    KESTRUNE_COMPONENT(Player)
public:
    // ---- on-screen arrows ----
    bool isPressLeft = false, isPressRight = false;
    // Pressed since the last step read them: a press released before the next frame still counts
    // as held for that one frame.
    bool isTapLeft = false, isTapRight = false;
    bool isPressUp = false, isPressDown = false;  // drive only the arrows' tint
    Ref<GameObject> dpad;

    // ---- time spent in an action while its parameter is still set ----
    float timeAttack1 = 0, timeAttack2 = 0, timeAttack3 = 0, timeAttack4 = 0, timeAttack5 = 0, timeAttack6 = 0,
          timeAttack7 = 0, timeAttack8 = 0, timeAttack9 = 0;
    float timeSkill = 0, timeEvade = 0, timeStepBack = 0;

    // ---- online parameter mirror: the last value sent for each of the 16 mirrored parameters ----
    int idAnimator = 0;
    bool valueAnimator = false;
    bool tempBoolAnimator1 = false, tempBoolAnimator2 = false, tempBoolAnimator3 = false, tempBoolAnimator4 = false,
         tempBoolAnimator5 = false, tempBoolAnimator6 = false, tempBoolAnimator7 = false, tempBoolAnimator8 = false,
         tempBoolAnimator9 = false, tempBoolAnimator10 = false, tempBoolAnimator11 = false, tempBoolAnimator12 = false,
         tempBoolAnimator13 = false, tempBoolAnimator14 = false, tempBoolAnimator15 = false, tempBoolAnimator16 = false;

    // Attack buttons: type 0 combo1 (attacks 1..4), 1 combo2 (5, 6 then 7, 8), 2 heavyAttack (9),
    // 3 attackSkill (the Skill), 4 defenseSkill.
    void PressAttack(int type);
    // The arrows: press flag and tint of dpad child 0 up, 1 down, 2 left, 3 right.
    void ButtonPressUp(bool isPress);
    void ButtonPressDown(bool isPress);
    void ButtonPressLeft(bool isPress);
    void ButtonPressRight(bool isPress);
    // The same handlers as named operations a scene can bind (1 pressed, 2 released).
    void OnPointerDownDelegateButtonUp1() { ButtonPressUp(true); }
    void OnPointerDownDelegateButtonUp2() { ButtonPressUp(false); }
    void OnPointerDownDelegateButtonDown1() { ButtonPressDown(true); }
    void OnPointerDownDelegateButtonDown2() { ButtonPressDown(false); }
    void OnPointerDownDelegateButtonLeft1() { ButtonPressLeft(true); }
    void OnPointerDownDelegateButtonLeft2() { ButtonPressLeft(false); }
    void OnPointerDownDelegateButtonRight1() { ButtonPressRight(true); }
    void OnPointerDownDelegateButtonRight2() { ButtonPressRight(false); }

    void Awake() override;
    void Start() override;

    // ---- the per-frame step and its animation events (player.cpp) ----
    void Update() override;
    // Run / walk-back cancel window of an attack clip: 1 closes it, 0 opens it (and turns the
    // fighter to the opponent when a flip is pending).
    void SetIsAllowStartRun(int type);
    void SetIsAllowStartWalkBack(int type);
    // Each of the 16 mirrored parameters whose value differs from the last one sent, in their fixed
    // order ("Run", "Walk Back", "Attack1" .. "Attack9", "Skill", "Evade", "Step Back", "Gaurd",
    // "DefenseSkill"), is sent as "SetBoolAnimator" and remembered. Without a room nothing is sent
    // and nothing counts as sent.
    void MirrorParameters();

    // ---- remote calls (player_online.cpp) ----
    // "SetIDStartPositionAndSkin" (view id, seat, name), buffered.
    void SetIDStartPositionAndSkin_RPC(int idStart, const std::string& namePlayer);
    // "SetBoolAnimator" (view id, parameter id, value) to every phone; false when it was not sent.
    bool SetBoolAnimator_RPC(int id, bool value);
    // The receivers, under the calls' own names. Each acts only on a call carrying this object's
    // view id; a parameter id outside the mirrored 16 is logged and ignored.
    void SetIDStartPositionAndSkin(const std::vector<Value>& args);
    void SetBoolAnimator(const std::vector<Value>& args);
    void SyncThuTuAnimationHit(const std::vector<Value>& args);
    void SyncHP(const std::vector<Value>& args);
    void SyncMana(const std::vector<Value>& args);
    void SetScale(const std::vector<Value>& args);

    // ---- effects, cinematic camera and thrown weapon (player_effects.cpp) ----
    void CreateSlashVFX1();
    void CreateSlashVFX2();
    // Non-zero starts the skill's cinematic, 0 ends it.
    void SetActiveCameraMain(int value);
    // id 0 throws from positionThrowWeapon1, 1 from positionThrowWeapon2.
    void CreateThrowWeapon(int id);

    // ---- hits and damage (player_hits.cpp) ----
    // The defense skill's events: 0 applies it, any other value ends the opponent's stagger.
    void HandleDefenseSkill(int type);
    void OnTriggerEnter(Collider& other) override;  // the opponent's damage box or thrown weapon
    void OnTriggerStay(Collider& other) override;   // the opponent's defender box: guard possible
    void OnTriggerExit(Collider& other) override;
    void FixedUpdate() override;  // the hit sequence

private:
    // ---- steps of Update, in their order ----
    void MirrorStates(GameManager& gm, Fighter* opponent, bool controlling);
    void MirrorAttack(int n, Fighter* opponent, bool controlling);
    void WriteAttackRecord(int n, Fighter* opponent);
    void PruneFollowUps();
    void DrawHUD(GameManager& gm);
    void EndCombo(GameManager& gm, Fighter* opponent);
    void DoubleTap(bool holdRight, bool holdLeft);
    void MirrorIdleAndHits();
    void GuardThreat(const Fighter* opponent);
    void HeldDirections(const Input& input);
    void GuardWhileHoldingAway();
    void ReleaseDirection(bool towardOpponent);  // a held direction let go
    void ReadKeys(const Input& input, bool paused);
    void KeyAttack(int n);

    void WireControls();
    void DrawHUDAtStart();
    void ToggleAttack(int n);
    void TintArrow(size_t child, bool isPress, float releasedAlpha);
    int CountAttackParametersSet() const;

    bool pausedLastFrame_ = false;  // a panel had the keys at the last step
};

}  // namespace kestrune
