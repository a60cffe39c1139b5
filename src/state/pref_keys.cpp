// Composed preference keys.
#include "state/pref_keys.h"

namespace kestrune::pref {

// Builds numbered keys by appending the decimal number to a fixed prefix, so EnemyKey(3) is
// "Enemy3".
std::string EnemyKey(int n) { return kEnemy + std::to_string(n); }
std::string StageKey(int n) { return kStage + std::to_string(n); }
std::string AttackCharKey(int character) { return "AttackChar" + std::to_string(character); }
std::string HPCharKey(int character) { return "HPChar" + std::to_string(character); }
std::string DefenseCharKey(int character) { return "DefenseChar" + std::to_string(character); }

// The word between the numbers keeps pairs apart: 1 and 12 cannot collide with 11 and 2.
std::string MatchmakingKey(int typeGame, int sizeRoom) {
    return "KestruneTypeGame" + std::to_string(typeGame) + "SizeRoom" + std::to_string(sizeRoom);
}

}  // namespace kestrune::pref
