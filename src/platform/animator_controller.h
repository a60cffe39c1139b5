// The animation graph an Animator runs: parameters (bool or trigger, addressed by StringToHash of
// their name), states (a clip, a speed, a loop flag) and transitions. Loaded once from JSON by
// AnimatorControllerLibrary (animator_library.h) and shared by every fighter as
// std::shared_ptr<const AnimatorController>. Depends on string_hash.h and animator_clip.h.
//
// Controller file (its name is the file's stem):
//   { "parameters": [ {"name": "Run", "type": "bool"}, {"name": "Evade", "type": "trigger"}, ... ],
//     "defaultState": "Idle",
//     "states": [ {"name": "Idle", "clip": "Idle", "speed": 1.0, "loop": true}, ... ],
//     "transitions": [
//       {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Run", "is": true}], "blend": 0.1},
//       {"from": "Attack1", "to": "Attack2", "conditions": [{"parameter": "Attack2", "is": true}],
//        "exitTime": 0.55, "blend": 0.05},
//       {"from": "Attack1", "to": "Idle", "exitTime": 1.0, "blend": 0.1},
//       {"from": "*", "to": "Die", "conditions": [{"parameter": "Dead", "is": true}]} ] }
//   - "clip" defaults to the state's name, "speed" to 1 (>= 0), "loop" to false.
//   - "from": "*" is any state. Any-state transitions are checked first, then the current state's,
//     each list in file order; the first that holds is taken. An any-state transition never leads
//     back into the state it starts from unless it says "canSelf": true.
//   - A condition holds while the parameter's value equals "is". For a trigger, "is": true holds
//     while it is set, and taking the transition consumes it.
//   - "exitTime" (normalized, optional): the transition may fire only once the state's time has
//     reached it; on a looping clip, within the current loop (a frame that wraps past the point
//     counts). A transition without conditions needs an exit time. On a non-looping clip the
//     exit time is at most 1; 1 fires when the clip ends.
//   - "blend" (seconds, default 0) is for the renderer only: logic switches state at once.
// Derived controller: { "base": "graph", "triggers": ["Attack1", ...] } is the same graph with the
// named parameters turned into triggers.
//
// Clip set file (its name is the file's stem; a character's set may hold only some clips, looked
// up before the shared default set):
//   { "clips": { "Attack1": { "length": 0.6,
//       "events": [ {"time": 0.2, "function": "AddForceAttackX", "float": 350},
//                   {"time": 0.9, "function": "SetSwapDirection"} ],
//       "windows": [ {"child": "BoxAttack", "start": 0.2, "end": 0.4,
//                     "offset": [0, 1, 0.8], "size": [0.8, 0.8, 0.8]} ],
//       "root": [ {"time": 0.0, "position": [0, 0, 0], "rotation": [0, 0, 0]} ],
//       "bones": [ {"bone": "Body/ArmR", "keys": [ {"time": 0.0, "rotation": [0, 0, 0]},
//                                                 {"time": 0.5, "rotation": [-80, 0, 0]} ]} ] } } }
//   - "length" in seconds (> 0); every other time is normalized (0..1 of the clip).
//   - An event takes at most one argument, under one of the keys "int", "float", "string", "bool".
//   - "windows": the child (a path below the animator's object) is active during [start, end) of
//     each pass; "offset" (its local position) and "size" (its BoxCollider's size) are optional.
//   - "root": keys of the animator object's own local position and Euler rotation, interpolated
//     linearly. "bones": keys of child objects' local Euler rotation, interpolated with Slerp
//     (visual only; Animator::animateBones switches them off).
//   - "children": [ {"child": "CameraLeft", "keys": [ {"time", "position", "rotation"} ]} ]: a child's
//     local position and Euler rotation, interpolated linearly like "root" (Animator::
//     mirrorChildTracks mirrors them in x for a mirrored object).
// Unknown keys are faults, so a misspelt key is reported instead of silently ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animator_clip.h"
#include "platform/string_hash.h"

namespace kestrune {

enum class ParameterKind { Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    uint32_t id = 0;  // StringToHash(name)
    ParameterKind kind = ParameterKind::Bool;
};

struct AnimatorState {
    std::string name;
    uint32_t nameHash = 0;
    std::string clip;  // looked up in the animator's clip layers
    float speed = 1;
    bool loop = false;
};

struct AnimatorCondition {
    int parameter = 0;  // index into AnimatorController::parameters
    bool is = true;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;  // state index, or kAnyState
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0;
    float blend = 0;       // seconds, visual only
    bool canSelf = false;  // any-state only: may re-enter the state it leads to
};

struct AnimatorController {
    std::string name;    // the file's stem
    std::string source;  // the file it came from, for messages
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // file order
    int defaultState = 0;
    // Derived from `transitions` by Index(): any-state ones, then per state, both in file order.
    std::vector<int> anyStateTransitions;
    std::vector<std::vector<int>> stateTransitions;

    int FindParameter(uint32_t id) const;        // -1 when absent
    int FindState(std::string_view name) const;  // -1 when absent
    void Index();                                // rebuilds the two lookup lists
};

// One line per state whose clip is in none of the layers, naming the controller's file and the
// state's JSON path ("states[3].clip"). Content checks call this for each character's layers.
std::vector<std::string> FindMissingClips(const AnimatorController& controller, const ClipLayers& layers);

}  // namespace kestrune
