// The stats record, its reflection table and the one-time damage scaling.
#include "fighters/status_character.h"

#include "platform/reflect.h"

namespace kestrune {

const TypeInfo& StatusCharacter::StaticType() {
    using S = StatusCharacter;
    static const TypeInfo t = DefineType<S, Behaviour>(
        "StatusCharacter",
        {Field("currentHP", &S::currentHP), Field("maxHP", &S::maxHP),
         Field("currentMana", &S::currentMana), Field("maxMana", &S::maxMana),
         Field("defense", &S::defense), Field("levelAttack", &S::levelAttack), Field("heSo", &S::heSo),
         Field("damagedAttack1", &S::damagedAttack1), Field("damagedAttack2", &S::damagedAttack2),
         Field("damagedAttack3", &S::damagedAttack3), Field("damagedAttack4", &S::damagedAttack4),
         Field("damagedAttack5", &S::damagedAttack5), Field("damagedAttack6", &S::damagedAttack6),
         Field("damagedAttack7", &S::damagedAttack7), Field("damagedAttack8", &S::damagedAttack8),
         Field("damagedAttack9", &S::damagedAttack9), Field("damagedAttack10", &S::damagedAttack10),
         Field("damagedSkillNormal", &S::damagedSkillNormal),
         Field("damagedSkillKnockdown", &S::damagedSkillKnockdown),
         Field("forceHitAttack1", &S::forceHitAttack1), Field("forceHitAttack2", &S::forceHitAttack2),
         Field("forceHitAttack3", &S::forceHitAttack3), Field("forceHitAttack4", &S::forceHitAttack4),
         Field("forceHitAttack5", &S::forceHitAttack5), Field("forceHitAttack6", &S::forceHitAttack6),
         Field("forceHitAttack7", &S::forceHitAttack7), Field("forceHitAttack8", &S::forceHitAttack8),
         Field("forceHitAttack9", &S::forceHitAttack9), Field("forceHitAttack10", &S::forceHitAttack10),
         Field("forceHitSkill", &S::forceHitSkill)});
    return t;
}

float* StatusCharacter::DamagedAttack(int n) {
    float* const values[] = {&damagedAttack1, &damagedAttack2, &damagedAttack3, &damagedAttack4,
                             &damagedAttack5, &damagedAttack6, &damagedAttack7, &damagedAttack8,
                             &damagedAttack9, &damagedAttack10};
    return n >= 1 && n <= 10 ? values[n - 1] : nullptr;
}

float* StatusCharacter::ForceHitAttack(int n) {
    float* const values[] = {&forceHitAttack1, &forceHitAttack2, &forceHitAttack3, &forceHitAttack4,
                             &forceHitAttack5, &forceHitAttack6, &forceHitAttack7, &forceHitAttack8,
                             &forceHitAttack9, &forceHitAttack10};
    return n >= 1 && n <= 10 ? values[n - 1] : nullptr;
}

void StatusCharacter::Start() {
    AttackMultiplier(levelAttack, heSo);
    for (int n = 1; n <= 10; ++n) *DamagedAttack(n) *= heSo;
    damagedSkillNormal *= heSo;
    damagedSkillKnockdown *= heSo;
}

}  // namespace kestrune
