// StrikeContacts: the opponent's damage boxes and thrown weapons touching a fighter. The fighter's
// colliders (body, damage box, guard zone) together are its one volume: a strike that touches
// several of them, at once or one after another, has entered it once and plays one reaction.
// Depends on object.h.
#pragma once

#include <vector>

#include "platform/object.h"

namespace kestrune {

class Collider;

class StrikeContacts {
public:
    // A contact of `strike` with one of the fighter's colliders began; true when it is the first.
    bool Enter(Collider& strike);
    // One of those contacts ended.
    void Exit(Collider& strike);

private:
    struct Entry {
        Ref<Collider> strike;
        int contacts = 0;
    };
    std::vector<Entry> entries_;  // a destroyed strike (a weapon that hit) reads null and is dropped
};

}  // namespace kestrune
