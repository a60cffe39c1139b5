// StatusCharacter: a fighter's stats record — health, mana, defense, attack level and the damage
// and push force of every attack. Set per character in the fighter templates; on first enable the
// damage values are scaled once by the attack level's multiplier (`heSo`). Depends on behaviour.h.
#pragma once

#include "content/fighter_types.h"
#include "platform/behaviour.h"

namespace kestrune {

class StatusCharacter : public Behaviour {
    KESTRUNE_COMPONENT(StatusCharacter)
public:
    float currentHP = 1500;
    float maxHP = 1500;
    float currentMana = 0;
    float maxMana = 100;  // the skill needs all of it, the defense skill half
    float defense = 70;   // damage reduction of a blocked hit, in percent
    LevelAttack levelAttack = LevelAttack::Level3;
    float heSo = 0;  // damage multiplier, set from levelAttack on first enable (not a template value)

    float damagedAttack1 = 25, damagedAttack2 = 25, damagedAttack3 = 25, damagedAttack4 = 25;
    float damagedAttack5 = 60, damagedAttack6 = 60;
    float damagedAttack7 = 80, damagedAttack8 = 80;
    float damagedAttack9 = 70, damagedAttack10 = 70;
    float damagedSkillNormal = 30;      // each hit of the skill
    float damagedSkillKnockdown = 150;  // the knockdown hit

    float forceHitAttack1 = 700, forceHitAttack2 = 700, forceHitAttack3 = 700, forceHitAttack4 = 700,
          forceHitAttack5 = 700, forceHitAttack6 = 700, forceHitAttack7 = 700, forceHitAttack8 = 700,
          forceHitAttack9 = 700, forceHitAttack10 = 700;
    float forceHitSkill = 350;

    // damagedAttack1 .. damagedAttack10 and forceHitAttack1 .. forceHitAttack10 for n = 1 .. 10;
    // null for any other n.
    float* DamagedAttack(int n);
    float* ForceHitAttack(int n);

    // First enable: heSo from levelAttack (a value outside the enumeration leaves heSo as it is),
    // then the twelve damage values multiplied by heSo, once.
    void Start() override;
};

}  // namespace kestrune
