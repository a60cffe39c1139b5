// Enemy: the controller of the opponent fighter: offline the body the computer opponent drives,
// online the other player's fighter as seen on this phone. It adds the computer opponent's held
// directions and one-shot requests to the shared fighter data and its own set-up steps.
// Depends on fighter.h and the match controller's HUD.
#pragma once

#include "fighters/fighter.h"

namespace kestrune {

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
    void FixedUpdate() override;                    // the hit sequence

private:
    void TakeOpponentSetUp();
    void DrawHUDAtStart();
};

}  // namespace kestrune
