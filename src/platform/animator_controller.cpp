// Controller lookups and the clip coverage check.
#include "platform/animator_controller.h"

namespace kestrune {

// Linear scan returning a position in parameters, the number AnimatorCondition::parameter stores.
// Ids are hashes, so a caller that starts from a name must compare the name as well.
int AnimatorController::FindParameter(uint32_t id) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].id == id) return int(i);
    return -1;
}

int AnimatorController::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return int(i);
    return -1;
}

// Must run again after states or transitions change, because the lists hold positions. With two
// states and from values 0, -1, 0, the any-state list is {1}, state 0 gets {0, 2} and state 1 gets
// an empty list.
void AnimatorController::Index() {
    anyStateTransitions.clear();
    stateTransitions.assign(states.size(), {});
    for (size_t i = 0; i < transitions.size(); ++i) {
        int from = transitions[i].from;
        if (from == AnimatorTransition::kAnyState) anyStateTransitions.push_back(int(i));
        else if (from >= 0 && from < int(states.size())) stateTransitions[size_t(from)].push_back(int(i));
    }
}

std::vector<std::string> FindMissingClips(const AnimatorController& controller, const ClipLayers& layers) {
    std::vector<std::string> out;
    std::string searched;
    // Null layers are skipped, so they add nothing to the list in the message.
    for (const auto& set : layers)
        if (set) searched += (searched.empty() ? "" : ", ") + set->source;
    if (searched.empty()) searched = "no clip sets";
    for (size_t i = 0; i < controller.states.size(); ++i) {
        const AnimatorState& s = controller.states[i];
        if (FindClip(layers, s.clip)) continue;
        out.push_back(controller.source + ": states[" + std::to_string(i) + "].clip: clip \"" + s.clip +
                      "\" of state \"" + s.name + "\" is in none of " + searched);
    }
    return out;
}

}  // namespace kestrune
