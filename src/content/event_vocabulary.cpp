// The fighters' animation events and their arguments.
#include "content/event_vocabulary.h"

#include <cmath>
#include <cstdio>

namespace kestrune {

// Holds the table of animation events with the kind and range of their arguments, and checks a
// clip's event against it. A caller first finds the signature by name, then passes it with the
// argument to CheckEventArgument, which explains a refusal in a short reason. The table is built
// once and not changed afterwards.
const std::vector<EventSignature>& FighterEventVocabulary() {
    static const std::vector<EventSignature> events = {
        {"Hit", EventArg::Int, 0, 1},  // 0: a clean hit, 1: a blocked one
        {"SetKnockdown", EventArg::None},
        {"HandleDefenseSkill", EventArg::Int, 0, 1},
        {"SetTimeScale", EventArg::Float, 0, 0, 0.05f, 2.0f},
        {"SetActiveCameraMain", EventArg::Int, 0, 1},
        {"CreateSlashVFX1", EventArg::None},
        {"CreateSlashVFX2", EventArg::None},
        {"CreateThrowWeapon", EventArg::Int, 0, 1},
        {"AddForceAttackX", EventArg::Float, 0, 0, -10000, 10000},
        {"AddForceAttackXNguoc", EventArg::None},
        {"AddForceAttackY", EventArg::Float, 0, 0, -10000, 10000},
        {"AddForceEvade", EventArg::Float, 0, 0, -10000, 10000},
        {"Stop", EventArg::None},
        {"SetSwapDirection", EventArg::None},
        {"SetLayerCollisionPlayerEnemy", EventArg::Int, 0, 1},
        {"SetIsStartRun", EventArg::None},
        {"SetIsStartWalkBack", EventArg::None},
        {"SetIsAllowStartRun", EventArg::Int, 0, 1},
        {"SetIsAllowStartWalkBack", EventArg::Int, 0, 1},
        {"SetFalseAllAttackAnimator", EventArg::None},
        {"PlayBlockSound", EventArg::None},
        {"PlayWalkBackSound", EventArg::None},
    };
    return events;
}

// Returns a pointer into the static table, which stays valid for the rest of the run, or null for
// an unknown name. The match is exact, including case.
const EventSignature* FindFighterEvent(std::string_view name) {
    for (const EventSignature& e : FighterEventVocabulary())
        if (name == e.name) return &e;
    return nullptr;
}

bool CheckEventArgument(const EventSignature& signature, const Value& argument, std::string& why) {
    char buf[96];
    switch (signature.arg) {
        case EventArg::None:
            if (argument.kind == Value::Kind::Null) return true;
            why = std::string(signature.name) + " takes no argument";
            return false;
        case EventArg::Int:
            // The kind itself must be Int, so a float is refused even when its value is whole,
            // such as 1.0.
            if (argument.kind != Value::Kind::Int) {
                why = std::string(signature.name) + " takes a whole number (\"int\")";
                return false;
            }
            // Both ends are allowed. "Hit" with 2 gives "Hit takes 0 .. 1, not 2".
            if (argument.i < signature.minInt || argument.i > signature.maxInt) {
                std::snprintf(buf, sizeof buf, " takes %d .. %d, not %d", signature.minInt, signature.maxInt,
                              argument.i);
                why = signature.name + std::string(buf);
                return false;
            }
            return true;
        case EventArg::Float:
            // The finite test has to come before the range test: a NaN compares false with both
            // limits and would slip through.
            if (!argument.IsNumber() || !std::isfinite(argument.AsFloat())) {
                why = std::string(signature.name) + " takes a number (\"float\")";
                return false;
            }
            if (argument.AsFloat() < signature.minFloat || argument.AsFloat() > signature.maxFloat) {
                std::snprintf(buf, sizeof buf, " takes %g .. %g, not %g", double(signature.minFloat),
                              double(signature.maxFloat), double(argument.AsFloat()));
                why = signature.name + std::string(buf);
                return false;
            }
            return true;
    }
    return false;
}

}  // namespace kestrune
