// Names of the content enumerations and the stat lookups of a character.
#include "content/content.h"

namespace kestrune {

namespace {

// Indexed by the enum's value, so the order must match PaletteRole; the same holds for kShapeNames
// and PartShape.
constexpr const char* kRoleNames[kPaletteRoleCount] = {"skin", "hair",  "primary", "secondary",
                                                       "trim", "metal", "accent"};
constexpr const char* kShapeNames[] = {"box", "sphere", "capsule", "cylinder", "cone", "torus"};

}  // namespace

const char* PaletteRoleName(PaletteRole role) { return kRoleNames[size_t(role)]; }

// Matches the exact spelling, case included; `out` is left as it was when nothing matches.
bool FindPaletteRole(std::string_view name, PaletteRole& out) {
    for (int i = 0; i < kPaletteRoleCount; ++i)
        if (name == kRoleNames[i]) return out = PaletteRole(i), true;
    return false;
}

const char* PartShapeName(PartShape shape) { return kShapeNames[size_t(shape)]; }

bool FindPartShape(std::string_view name, PartShape& out) {
    for (size_t i = 0; i < std::size(kShapeNames); ++i)
        if (name == kShapeNames[i]) return out = PartShape(i), true;
    return false;
}

// The first setting with the name wins. One that is not a number yields 0 and does not fall
// through to the default.
float CharacterDef::Stat(std::string_view field) const {
    for (const FieldSetting& s : status)
        if (s.name == field) return s.value.IsNumber() ? s.value.AsFloat() : 0.0f;
    // The template leaves it: the component's own default.
    auto it = statDefaults.find(field);
    return it == statDefaults.end() ? 0.0f : it->second;
}

// A multiplier lookup that fails counts as 1. The divisor stays 10 even when some attacks have no
// damage: ten hits of 12 with heSo 1.5 give 18.
float CharacterDef::EffectiveHitDamage() const {
    float heSo = 1;
    if (!AttackMultiplier(LevelAttack(int(Stat("levelAttack"))), heSo)) heSo = 1;
    float sum = 0;
    for (int n = 1; n <= 10; ++n) sum += Stat("damagedAttack" + std::to_string(n));
    return heSo * sum / 10.0f;
}

}  // namespace kestrune
