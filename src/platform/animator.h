// Animator: runs a shared AnimatorController over layered clip sets for one object. Game code sets
// parameters, reads the current state and may Play a state by name; each frame AnimatorSystem
// advances it: time, clip events (operations called by name on the object), child windows, root
// and bone tracks, then transitions. Depends on animator_controller.h, behaviour.h, world.h.
//
// Choices worth knowing:
// - normalizedTime: a non-looping clip runs 0..1 and reports 1 while it holds its last frame; a
//   looping clip reports the total, so 2.3 is 30% into its third pass.
// - speed 0 (or below, or a frame of 0 scaled time) freezes the state: no time, events, tracks
//   or transitions; resuming continues exactly where it stopped, even between two events of one
//   frame. Play still starts a state at once and fires its entry events while frozen.
// - At most one transition per update: a state entered stays current until the next frame's
//   behaviours have seen it, so a fighter never passes through Idle unseen.
// - Leaving a state switches its window children off, except a child the new state's own window
//   holds on from its first frame: it stays on (with the new offset) rather than blinking.
// - Disabling the animator (or deactivating its object) switches its window children off and
//   keeps its state; Play while disabled switches state and fires the entry events on the next
//   frame it runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animator_controller.h"
#include "platform/behaviour.h"
#include "platform/object.h"

namespace kestrune {

class GameObject;

struct AnimatorStateInfo {
    std::string name;  // empty without a controller
    uint32_t nameHash = 0;
    float normalizedTime = 0;  // see the top of this file
    float length = 0;          // seconds of the state's clip
    bool loop = false;
    bool IsName(std::string_view stateName) const { return !name.empty() && name == stateName; }
};

class Animator final : public Behaviour {
    KESTRUNE_COMPONENT(Animator)
public:
    float speed = 1;           // playback speed; hit-stop writes 0
    bool animateBones = true;  // bone tracks are visual only: the headless simulation skips them
    // The object is the mirror image in x of the one the clips were made for: child tracks are
    // mirrored onto it (x negated, the turn about y and z reversed).
    bool mirrorChildTracks = false;

    // Resets to the controller's default state (its entry events fire on the first frame) with
    // every parameter false. Clips are found in the first layer that holds them: pass a
    // character's own set before the shared default set.
    void SetController(std::shared_ptr<const AnimatorController> controller, ClipLayers clips);
    void SetController(std::shared_ptr<const AnimatorController> controller, std::shared_ptr<const ClipSet> clips) {
        SetController(std::move(controller), ClipLayers{std::move(clips)});
    }
    const AnimatorController* controller() const { return controller_.get(); }

    // Parameters by id (StringToHash of the name) or by name; an unknown one is ignored. Both work
    // on both kinds: SetBool sets or clears a trigger, SetTrigger sets a bool true.
    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(int(StringToHash(name)), value); }
    bool GetBool(int id) const;
    bool GetBool(std::string_view name) const { return GetBool(int(StringToHash(name))); }
    void SetTrigger(int id) { SetBool(id, true); }
    void SetTrigger(std::string_view name) { SetBool(name, true); }
    void ResetTrigger(int id) { SetBool(id, false); }
    void ResetTrigger(std::string_view name) { SetBool(name, false); }

    // Starts `state` at once at `normalizedTime` (restarting it when it is the current one) and
    // fires the events at that time. Only layer 0 exists; an unknown state is logged once.
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0);

    AnimatorStateInfo GetCurrentStateInfo(int layer) const;
    std::string stateName() const;  // the reflected read-only "state"

    // For the renderer: the state left by the last transition and how far the blend into the
    // current one has come (1 when none is running). Bone tracks already blend from the pose the
    // previous state left.
    std::string previousStateName() const;
    float blendWeight() const;

    // One frame: called by AnimatorSystem with the frame's scaled delta time.
    void Advance(float deltaTime);

    void Awake() override;
    void OnDisable() override;

private:
    enum class Flow { Go, Halt, Stop };  // Halt: frozen mid-pass; Stop: state replaced or object gone
    struct WindowBinding {
        Ref<GameObject> child;
        size_t firstWindow = 0;  // the clip window that named it first
        int active = -1;         // the window holding it on, -1 off, kCarried on from the last state
    };
    struct BoneBinding {
        Ref<GameObject> bone;
        const BoneTrack* track = nullptr;
        Quaternion from;  // the pose the previous state left, for the blend
    };
    static constexpr int kCarried = -2;

    void SetUpState(int state, double normalizedTime);
    Flow EnterState(int state, double normalizedTime, float blend);
    Flow Check(const Ref<Animator>& self, uint64_t serial, bool entry) const;
    Flow FireDueEvents(bool entry);
    Flow ApplyTracks();
    void BindWindows(const AnimationClip& clip, std::vector<Ref<GameObject>>& carried);
    void BindBones(const AnimationClip& clip);
    void SwitchWindowsOff();
    void WriteColliderSize(GameObject& child, Vector3 size);
    const AnimatorTransition* FindTransition() const;
    bool Holds(const AnimatorTransition& t) const;
    bool ExitReached(float exitTime) const;
    double Position() const;  // within the current pass, 0..1
    double ClipLength(int state) const;
    const AnimationClip* Clip() const { return stateClips_[size_t(state_)]; }
    void WarnOnce(const std::string& key, const std::string& line) const;
    std::string Describe() const;

    std::shared_ptr<const AnimatorController> controller_;
    std::shared_ptr<const ClipLayers> clips_;
    std::vector<const AnimationClip*> stateClips_;  // per state; null when no layer holds its clip
    std::vector<uint8_t> values_;                   // per parameter
    int state_ = -1;
    double time_ = 0;       // normalized, see the top of this file
    double passStart_ = 0;  // time_ before this frame's advance, for exit times crossed in a wrap
    int eventLoop_ = 0;     // the next event to fire: pass number and index in the clip
    size_t nextEvent_ = 0;
    uint64_t entrySerial_ = 0;  // changes whenever a state starts, so a callee's Play is noticed
    int playDepth_ = 0;
    bool entryPending_ = false;
    std::vector<WindowBinding> windows_;
    std::vector<int> windowBinding_;  // per clip window: index into windows_
    std::vector<BoneBinding> bones_;
    bool bonesBound_ = false;
    std::vector<std::pair<Ref<GameObject>, const ChildTrack*>> childTracks_;
    bool childTracksBound_ = false;
    int previousState_ = -1;
    float blendDuration_ = 0;
    float blendElapsed_ = 0;
};

}  // namespace kestrune
