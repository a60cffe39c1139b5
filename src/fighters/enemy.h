// Enemy: the controller of the opponent fighter: offline the body the computer opponent drives,
// online the other player's fighter as seen on this phone. It adds the computer opponent's held
// directions and one-shot requests to the shared fighter data and its own set-up steps.
// Depends on fighter.h and the match controller's HUD.
#pragma once

#include <cstdint>

#include "fighters/fighter.h"

namespace kestrune {

class GameManager;
class Input;
class Player;

class Enemy : public Fighter {
    KESTRUNE_COMPONENT(Enemy)
public:
    Enemy();

    // ---- written by the computer opponent ----
    bool isPressDAI = false, isPressAAI = false;  // holds +x / -x
    bool isEvade = false, isStepBack = false;     // one-shot requests

    void Awake() override;
    void Start() override;

    // ---- hits and damage (enemy_hits.cpp) ----
    // The defense skill's events: 0 applies it, any other value ends the opponent's stagger.
    void HandleDefenseSkill(int type);
    void OnTriggerEnter(Collider& other) override;  // the local fighter's damage box or thrown weapon
    void OnTriggerStay(Collider& other) override;   // the local fighter's defender box: guard possible
    void OnTriggerExit(Collider& other) override;
    void FixedUpdate() override;  // the hit sequence

    // ---- the per-frame step and its animation events (enemy_step.cpp) ----
    void Update() override;
    // Run / walk-back cancel window of an attack clip, as the local fighter's, for this side.
    void SetIsAllowStartRun(int type);
    void SetIsAllowStartWalkBack(int type);

    // ---- effects, cinematic camera and thrown weapon (enemy_effects.cpp) ----
    void CreateSlashVFX1();
    void CreateSlashVFX2();
    // Non-zero starts the skill's cinematic, 0 ends it.
    void SetActiveCameraMain(int value);
    // Offline only: id 0 throws from positionThrowWeapon1, 1 from positionThrowWeapon2.
    void CreateThrowWeapon(int id);

private:
    bool SlashMirrored() const;
    // ---- steps of Update, in their order ----
    void StepAsComputerOpponent(GameManager& gm, Player* local);
    void StepAsOnlineCopy(GameManager& gm, Player* local);
    void DrawOpponentHUD(GameManager& gm, Player* local);
    // At the match end: the attack and skill triggers withdrawn, "Run" and "Walk Back" false; true then.
    bool StopAtMatchEnd(const GameManager& gm);
    void DoubleTapFromComputer();
    void MirrorIdleAndHits(uint32_t state);
    void SettleFacing();
    void MirrorStatesAsComputer(uint32_t state, Player* local);
    void MirrorStatesAsCopy(uint32_t state, Player* local);
    void WriteAttackRecord(int n, Player* local, bool onlineCopy);
    void WriteSkillRecord(Player* local);
    void MirrorRun(uint32_t state, GameManager& gm);
    void GuardThreat(const Player* local, bool spareKnockedDown);
    void HeldDirections(uint32_t state);
    void GuardWhileHoldingAway();
    void ReleaseDirection(bool towardOpponent);
    void TestKeys(const Input& input, uint32_t state);
    void TakeComputerRequests(uint32_t state);
    void ResetAttackTriggers();
    uint32_t CurrentState() const;  // the hash of the current state's name on layer 0

    void TakeOpponentSetUp();
    void DrawHUDAtStart();
};

}  // namespace kestrune
