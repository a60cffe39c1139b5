// AI: the computer opponent. It sits on the opponent fighter's object next to Enemy and, once per
// frame, runs a four-status decision machine (attack, defend, idle, nothing) from the distance to
// the local fighter, acting only through the requests a player would make: held directions, evade
// and step-back requests, attack and skill triggers, the defense-skill parameter. The match
// controller sets its level and enables it. Depends on Enemy, Player and GameManager.
#pragma once

#include "fighters/fighter_enums.h"
#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/type_info.h"

namespace kestrune {

class Enemy;
class Player;

class AI : public Behaviour {
    KESTRUNE_COMPONENT(AI)
public:
    enum class Status { Nothing, TanCong, PhongThu, Idle };  // TanCong attack, PhongThu defend

    LevelAI levelAI = LevelAI::Level1;
    Ref<Enemy> enemy;    // the driven fighter, on the same object
    Ref<Player> player;  // the local fighter
    float distance = 0;  // |driven root x - local root x|, this frame
    float distanceTanCong = 2.8f;
    float timeTanCong = 0, maxTimeTanCong = 0;
    float timePhongThu = 0, maxTimePhongThu = 0;
    float timeIdle = 0, maxTimeIdle = 0;
    float cooldownIdle = 0, maxCooldownIdle = 0;
    bool isRunForward = false, isWalkBack = false;  // the movement wish of this frame
    bool isAttack = false;
    Status status = Status::TanCong;
    float delayGaurd = 0, maxDelayGaurd = 0;
    int countAttack = 0, maxCountAttack = 5;
    int tempThuTuAttack = -1;  // the driven fighter's attack order a follow-up was last chosen for

    // The level's row: maxTimeIdle, distanceTanCong, maxCountAttack, maxDelayGaurd, maxCooldownIdle.
    // A level outside the table keeps the template's values and only derives maxCooldownIdle.
    void ApplyLevelTable();

    void Start() override;
    void Update() override;

private:
    void StepNothing();
    void StepTanCong();
    void StepPhongThu();
    void StepIdle();
    void ChooseFollowUp();
    void WishMovement();
    void ApplyRangeRules();
    void PressByDirection();
    void ReactToGuardZone();
    void ResetAttackTriggers();
    bool AtLeastLevel3() const;
    float FrameTime() const;
};

const EnumInfo& ReflectEnum(AI::Status);

}  // namespace kestrune
