// The fighter graph's state and parameter names, each written once with its hash computed at
// compile time, for both fighter controllers, the computer opponent and the simulation. A name
// reads as its hash where a hash is wanted (a state check, a parameter id, a case label).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/string_hash.h"

namespace kestrune {

struct AnimName {
    std::string_view text;
    uint32_t hash;
    constexpr explicit AnimName(std::string_view name) : text(name), hash(StringToHash(name)) {}
    constexpr operator uint32_t() const { return hash; }
};

namespace anim {

inline constexpr AnimName kIdle{"Idle"};
inline constexpr AnimName kRun{"Run"};
inline constexpr AnimName kWalkBack{"Walk Back"};
// kAttack[n] is "Attack<n>", n = 1 .. 10 (Attack10 is reached inside a chain only).
inline constexpr AnimName kAttack[11] = {AnimName{""},        AnimName{"Attack1"}, AnimName{"Attack2"},
                                         AnimName{"Attack3"}, AnimName{"Attack4"}, AnimName{"Attack5"},
                                         AnimName{"Attack6"}, AnimName{"Attack7"}, AnimName{"Attack8"},
                                         AnimName{"Attack9"}, AnimName{"Attack10"}};
inline constexpr AnimName kSkill{"Skill"};
inline constexpr AnimName kEvade{"Evade"};
inline constexpr AnimName kStepBack{"Step Back"};
inline constexpr AnimName kGaurd{"Gaurd"};
inline constexpr AnimName kBlock{"Block"};
inline constexpr AnimName kDefenseSkill{"DefenseSkill"};
inline constexpr AnimName kHit01{"Hit01"};
inline constexpr AnimName kHit02{"Hit02"};
inline constexpr AnimName kHit03{"Hit03"};
inline constexpr AnimName kHitKnockdown{"Hit Knockdown"};
inline constexpr AnimName kGetUp{"Get Up"};
inline constexpr AnimName kDie{"Die"};

}  // namespace anim

}  // namespace kestrune
