// What the two pilots (the computer opponent and the scripted local player) read off a fighter
// to decide: its place on the fight line and how often it used an attack in this chain.
// Depends on fighter.h and transform.h.
#pragma once

#include "fighters/fighter.h"
#include "platform/transform.h"

namespace kestrune::pilot {

// The world x of the fighter's "RootPosition" (the object's own x without one).
inline float RootX(const Fighter& f) {
    return f.rootPosition ? f.rootPosition->position().x : f.transform().position().x;
}

// countAttack1 .. countAttack9 for n = 1 .. 9.
inline int AttackCount(const Fighter& f, int n) {
    const int counts[9] = {f.countAttack1, f.countAttack2, f.countAttack3, f.countAttack4, f.countAttack5,
                           f.countAttack6, f.countAttack7, f.countAttack8, f.countAttack9};
    return counts[n - 1];
}

}  // namespace kestrune::pilot
