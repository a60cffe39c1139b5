// The stats record, its reflection table and the one-time damage scaling.
#include "fighters/status_character.h"

#include "platform/reflect.h"

namespace kestrune {

// Holds a fighter's numbers and turns the template's base damage into working damage once, in
// Start. The attack level gives heSo, and heSo then multiplies the ten numbered attack values and
// the two skill values in place, so code reading them afterwards sees scaled numbers.
// DamagedAttack and ForceHitAttack map an attack number to the member itself, which lets Start
// loop over separately named fields.
const TypeInfo& StatusCharacter::StaticType() {
    using S = StatusCharacter;
    // The table is built on the first call and kept. A stat added to the class has to be listed
    // here as well to be visible through reflection.
    static const TypeInfo t = DefineType<S, Behaviour>("StatusCharacter", {KESTRUNE_FIELD(S, currentHP),
                                                                           KESTRUNE_FIELD(S, maxHP),
                                                                           KESTRUNE_FIELD(S, currentMana),
                                                                           KESTRUNE_FIELD(S, maxMana),
                                                                           KESTRUNE_FIELD(S, defense),
                                                                           KESTRUNE_FIELD(S, levelAttack),
                                                                           KESTRUNE_FIELD(S, heSo),
                                                                           KESTRUNE_FIELD(S, damagedAttack1),
                                                                           KESTRUNE_FIELD(S, damagedAttack2),
                                                                           KESTRUNE_FIELD(S, damagedAttack3),
                                                                           KESTRUNE_FIELD(S, damagedAttack4),
                                                                           KESTRUNE_FIELD(S, damagedAttack5),
                                                                           KESTRUNE_FIELD(S, damagedAttack6),
                                                                           KESTRUNE_FIELD(S, damagedAttack7),
                                                                           KESTRUNE_FIELD(S, damagedAttack8),
                                                                           KESTRUNE_FIELD(S, damagedAttack9),
                                                                           KESTRUNE_FIELD(S, damagedAttack10),
                                                                           KESTRUNE_FIELD(S, damagedSkillNormal),
                                                                           KESTRUNE_FIELD(S, damagedSkillKnockdown),
                                                                           KESTRUNE_FIELD(S, forceHitAttack1),
                                                                           KESTRUNE_FIELD(S, forceHitAttack2),
                                                                           KESTRUNE_FIELD(S, forceHitAttack3),
                                                                           KESTRUNE_FIELD(S, forceHitAttack4),
                                                                           KESTRUNE_FIELD(S, forceHitAttack5),
                                                                           KESTRUNE_FIELD(S, forceHitAttack6),
                                                                           KESTRUNE_FIELD(S, forceHitAttack7),
                                                                           KESTRUNE_FIELD(S, forceHitAttack8),
                                                                           KESTRUNE_FIELD(S, forceHitAttack9),
                                                                           KESTRUNE_FIELD(S, forceHitAttack10),
                                                                           KESTRUNE_FIELD(S, forceHitSkill)});
    return t;
}

// Returns a pointer into this object, so writing through it changes the stat itself, and the
// pointer is good only as long as the component lives.
float* StatusCharacter::DamagedAttack(int n) {
    float* const values[] = {&damagedAttack1, &damagedAttack2, &damagedAttack3, &damagedAttack4, &damagedAttack5,
                             &damagedAttack6, &damagedAttack7, &damagedAttack8, &damagedAttack9, &damagedAttack10};
    // Attack numbers start at 1 and the array at 0: n = 5 gives values[4], damagedAttack5. For 0
    // or 11 the test fails before the array is indexed, and the caller must handle the null.
    return n >= 1 && n <= 10 ? values[n - 1] : nullptr;
}

// Same numbering and null rule as DamagedAttack, over the push forces.
float* StatusCharacter::ForceHitAttack(int n) {
    float* const values[] = {&forceHitAttack1, &forceHitAttack2, &forceHitAttack3, &forceHitAttack4, &forceHitAttack5,
                             &forceHitAttack6, &forceHitAttack7, &forceHitAttack8, &forceHitAttack9, &forceHitAttack10};
    return n >= 1 && n <= 10 ? values[n - 1] : nullptr;
}

void StatusCharacter::Start() {
    // This has to come first, since the products below read heSo. If the level left it at its
    // default of 0, the twelve damage values would become 0.
    AttackMultiplier(levelAttack, heSo);
    // The loop bounds match DamagedAttack's range, so the result is dereferenced without a null
    // test. The base values are overwritten: with heSo at 1.5, damagedAttack5 goes from 60 to 90,
    // and a second run would make it 135. The push forces are left unscaled.
    for (int n = 1; n <= 10; ++n) *DamagedAttack(n) *= heSo;
    // The skill's two values have no attack number, so the loop above does not reach them.
    damagedSkillNormal *= heSo;
    damagedSkillKnockdown *= heSo;
}

}  // namespace kestrune
