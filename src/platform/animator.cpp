// Animator: parameters, Play, and the per-frame step (time, events, tracks, transitions).
#include "platform/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/game_object.h"
#include "platform/internal/animator_system.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace kestrune {

namespace {
// Runs one object's state machine over shared clip data. SetController prepares the default state,
// and from then on Play and transitions start states through EnterState, which rebinds windows and
// bones, fires the events due at the start and applies the tracks. Advance moves time, fires due
// events, applies tracks and then looks for one transition. Events and SetActive can run game code
// that re-enters this class, so entrySerial_ changes with each start, and the Flow result tells
// callers whether to go on, freeze or leave the replaced state alone.
constexpr int kMaxPlayDepth = 4;  // Play from an entry event that plays again ...
}  // namespace

const TypeInfo& Animator::StaticType() {
    static const TypeInfo t = DefineType<Animator, Behaviour>(
        "Animator", {Field("speed", &Animator::speed), Field("animateBones", &Animator::animateBones),
                     Field("mirrorChildTracks", &Animator::mirrorChildTracks),
                     Property<Animator, std::string>("state", &Animator::stateName, nullptr)});
    return t;
}

// ---------------------------------------------------------------- set-up and parameters

void Animator::SetController(std::shared_ptr<const AnimatorController> controller, ClipLayers clips) {
    // Changed before anything is torn down, so an event loop further up the stack that led here
    // sees a new serial and returns Stop instead of using the cleared lists.
    ++entrySerial_;
    // Must come before windows_.clear(): those bindings are the only record of which children the
    // old state holds on.
    SwitchWindowsOff();
    controller_ = std::move(controller);
    clips_ = std::make_shared<const ClipLayers>(std::move(clips));
    stateClips_.clear();
    values_.clear();
    state_ = -1;
    windows_.clear();
    windowBinding_.clear();
    bones_.clear();
    bonesBound_ = false;
    previousState_ = -1;
    blendDuration_ = blendElapsed_ = 0;
    entryPending_ = false;
    // A controller without states counts as none, so once set-up is done a non-null controller_
    // means state_ is a valid index. Other methods rely on that and test only controller_.
    if (controller_ && controller_->states.empty()) controller_ = nullptr;
    if (!controller_) return;
    values_.assign(controller_->parameters.size(), 0);
    std::string layerNames;
    for (const auto& set : *clips_)
        if (set) layerNames += (layerNames.empty() ? "" : ", ") + set->name;
    // Each state gets an entry, null when its clip is missing, so stateClips_ can be indexed by
    // state number. The raw pointers stay valid because clips_ owns the sets.
    for (const AnimatorState& s : controller_->states) {
        const AnimationClip* clip = FindClip(*clips_, s.clip);
        if (!clip && IsAttached())
            WarnOnce("clip|" + controller_->name + "|" + s.name + "|" + layerNames,
                     Describe() + ": state \"" + s.name + "\" of controller \"" + controller_->name +
                         "\" has no clip \"" + s.clip + "\" in the clip sets [" + layerNames +
                         "]; it plays as an empty 1 s clip");
        stateClips_.push_back(clip);
    }
    // A default state out of range falls back to state 0. Nothing is bound or fired here;
    // entryPending_ leaves that to EnterState in the first Advance that runs.
    int start = controller_->defaultState;
    SetUpState(start >= 0 && start < int(controller_->states.size()) ? start : 0, 0);
    entryPending_ = true;
}

void Animator::SetBool(int id, bool value) {
    if (!controller_) return;
    // Ids are 32-bit hashes passed as int, so large ones arrive negative; the cast restores the
    // bits, for example -1 becomes 0xFFFFFFFF again.
    int k = controller_->FindParameter(static_cast<uint32_t>(id));
    if (k >= 0) values_[size_t(k)] = value ? 1 : 0;
}

bool Animator::GetBool(int id) const {
    if (!controller_) return false;
    int k = controller_->FindParameter(static_cast<uint32_t>(id));
    return k >= 0 && values_[size_t(k)] != 0;
}

// ---------------------------------------------------------------- reading the state

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer != 0) {
        WarnOnce("layer|" + std::to_string(layer),
                 Describe() + ": only layer 0 exists (asked for layer " + std::to_string(layer) + ")");
        return info;
    }
    if (!controller_) return info;
    const AnimatorState& s = controller_->states[size_t(state_)];
    info.name = s.name;
    info.nameHash = s.nameHash;
    info.normalizedTime = float(time_);
    info.length = float(ClipLength(state_));
    info.loop = s.loop;
    return info;
}

std::string Animator::stateName() const {
    return controller_ ? controller_->states[size_t(state_)].name : std::string();
}

std::string Animator::previousStateName() const {
    return controller_ && previousState_ >= 0 ? controller_->states[size_t(previousState_)].name : std::string();
}

float Animator::blendWeight() const {
    // With a blend of 0.2 and 0.05 elapsed the weight is 0.25. A zero duration gives 1, which also
    // avoids dividing by zero.
    return blendDuration_ > 0 ? std::min(1.0f, blendElapsed_ / blendDuration_) : 1.0f;
}

// ---------------------------------------------------------------- Play

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!controller_) {
        WarnOnce("play-none|" + std::string(stateName),
                 Describe() + ": Play(\"" + std::string(stateName) + "\") before SetController is ignored");
        return;
    }
    if (layer != 0) {
        WarnOnce("layer|" + std::to_string(layer),
                 Describe() + ": only layer 0 exists (Play on layer " + std::to_string(layer) + " is ignored)");
        return;
    }
    int s = controller_->FindState(stateName);
    if (s < 0) {
        WarnOnce("play|" + controller_->name + "|" + std::string(stateName),
                 Describe() + ": Play(\"" + std::string(stateName) + "\"): controller \"" + controller_->name +
                     "\" has no such state");
        return;
    }
    // NaN, infinite and negative starts become 0. A non-looping state is then capped at 1, while a
    // looping one keeps its whole passes, so 2.25 starts a quarter into the third pass.
    double t = std::isfinite(normalizedTime) && normalizedTime > 0 ? double(normalizedTime) : 0.0;
    if (!controller_->states[size_t(s)].loop) t = std::min(t, 1.0);
    // The data outlives a SetController made by one of the entry events.
    auto keepController = controller_;
    auto keepClips = clips_;
    if (!isActiveAndEnabled()) {
        ++entrySerial_;
        SwitchWindowsOff();
        SetUpState(s, t);
        entryPending_ = true;  // the entry events wait for the first frame it runs again
        return;
    }
    // Two states whose entry events play each other would otherwise recurse without end. Four Play
    // calls may be nested; the fifth is logged and dropped, leaving the state that the fourth one
    // started.
    if (playDepth_ >= kMaxPlayDepth) {
        WarnOnce("depth|" + controller_->name + "|" + std::string(stateName),
                 Describe() + ": Play(\"" + std::string(stateName) + "\") from entry events nested " +
                     std::to_string(kMaxPlayDepth) + " deep is ignored");
        return;
    }
    ++playDepth_;
    EnterState(s, t, 0);
    --playDepth_;
}

// ---------------------------------------------------------------- the frame

void Animator::Advance(float deltaTime) {
    if (!controller_) return;
    double rate = double(deltaTime) * double(speed);
    // Written as a negated test so that a NaN rate also returns here instead of getting into
    // time_.
    if (!(rate > 0)) return;  // frozen: hit-stop, time scale 0 (or a negative speed)
    // The raw clip and state references used below point into this data. FireDueEvents still reads
    // the clip's name after a callee returns, even if that callee called SetController.
    auto keepController = controller_;
    auto keepClips = clips_;
    // A state set up earlier is entered before time moves, so events exactly at its start belong
    // to the entry. If that entry halts or is replaced, the frame ends without advancing.
    if (entryPending_ && EnterState(state_, time_, 0) != Flow::Go) return;

    blendElapsed_ = float(std::min<double>(blendDuration_, blendElapsed_ + rate));
    const AnimatorState& s = controller_->states[size_t(state_)];
    passStart_ = time_;
    // Seconds become a share of the clip: 0.1 s at speed 1 in a 0.5 s clip adds 0.2. passStart_
    // must be saved first, as ExitReached compares against it.
    time_ += rate * double(s.speed) / ClipLength(state_);
    if (!s.loop && time_ > 1) time_ = 1;

    Flow flow = FireDueEvents(false);
    // A halt still applies the tracks, so a hit-stop shows the pose at the event that caused it,
    // but it skips transitions. After Stop the tracks are not applied again, because this pass no
    // longer owns the state.
    if (flow == Flow::Stop || ApplyTracks() == Flow::Stop || flow == Flow::Halt) return;

    // One transition a frame at most: the state it enters stays current until the next frame's
    // behaviours have seen it (a chain passing back through Idle runs Idle's clean-up).
    const AnimatorTransition* t = FindTransition();
    if (!t) return;
    // Only the transition taken uses up its triggers; bools keep their value. Clearing comes
    // before EnterState, so a trigger set again by an entry event survives for a later frame.
    for (const AnimatorCondition& c : t->conditions)
        if (c.is && controller_->parameters[size_t(c.parameter)].kind == ParameterKind::Trigger)
            values_[size_t(c.parameter)] = 0;
    EnterState(t->to, 0, t->blend);
}

// Changes state without calling out or firing anything. All bindings are dropped because they
// point into the previous clip, so callers must first deal with children its windows hold on.
void Animator::SetUpState(int state, double normalizedTime) {
    state_ = state;
    time_ = passStart_ = normalizedTime;
    windows_.clear();
    windowBinding_.clear();
    bones_.clear();
    bonesBound_ = false;
    childTracks_.clear();
    childTracksBound_ = false;
    // The event cursor stops at the first event at or after the start, so those exactly at the
    // start fire on entry.
    bool loop = controller_->states[size_t(state)].loop;
    // A looping start of 2.25 gives pass 2 and 0.25 within it; with events at 0.1, 0.25 and 0.5
    // the cursor stops at index 1. Non-looping states stay in pass 0, so a start at 1 is the end
    // and does not wrap to 0.
    double pass = loop ? std::floor(normalizedTime) : 0.0;
    double within = normalizedTime - pass;
    eventLoop_ = int(pass);
    nextEvent_ = 0;
    if (const AnimationClip* clip = Clip())
        while (nextEvent_ < clip->events.size() && double(clip->events[nextEvent_].time) < within) ++nextEvent_;
}

Animator::Flow Animator::EnterState(int state, double normalizedTime, float blend) {
    Ref<Animator> self(this);
    // This entry's own serial; a nested Play or SetController changes it, and the older entry then
    // backs out.
    uint64_t serial = ++entrySerial_;
    // Children the state being left holds on: the new state may keep them on without a gap.
    std::vector<Ref<GameObject>> carried;
    for (const WindowBinding& wb : windows_)
        if (wb.active != -1 && wb.child) carried.push_back(wb.child);
    // A pending state was never entered, so there is no previous state to report.
    int leaving = entryPending_ ? -1 : state_;
    SetUpState(state, normalizedTime);
    entryPending_ = false;
    previousState_ = leaving;
    blendDuration_ = blend;
    blendElapsed_ = 0;
    if (const AnimationClip* clip = Clip()) {
        // Takes the children that the new clip also has windows for out of carried; what remains
        // is switched off below. Bones are bound before any track is applied, so that they record
        // the pose being left.
        BindWindows(*clip, carried);
        if (animateBones) BindBones(*clip);
    }
    for (const Ref<GameObject>& c : carried) {
        if (GameObject* o = c.Get()) o->SetActive(false);
        if (Check(self, serial, true) == Flow::Stop) return Flow::Stop;
    }
    // Entry events run before the tracks, so parameters and objects they change are in place when
    // the windows open.
    Flow flow = FireDueEvents(true);
    if (flow == Flow::Stop || ApplyTracks() == Flow::Stop) return Flow::Stop;
    return flow;
}

// After every call out: has the callee replaced the state, destroyed us, or frozen us?
Animator::Flow Animator::Check(const Ref<Animator>& self, uint64_t serial, bool entry) const {
    // The reference is tested first because the members read after it no longer exist once the
    // animator is destroyed.
    if (!self || entrySerial_ != serial) return Flow::Stop;
    if (IsDestroyRequested() || gameObject().IsDestroyRequested()) return Flow::Stop;
    if (!isActiveAndEnabled()) return Flow::Halt;
    // Entry events all belong to the start, so only a running pass halts on speed 0.
    if (!entry && !(speed > 0)) return Flow::Halt;
    return Flow::Go;
}

Animator::Flow Animator::FireDueEvents(bool entry) {
    const AnimationClip* clip = Clip();
    if (!clip || clip->events.empty()) return Flow::Go;
    const std::vector<ClipEvent>& events = clip->events;
    bool loop = controller_->states[size_t(state_)].loop;
    Ref<Animator> self(this);
    uint64_t serial = entrySerial_;
    // Fires in order everything up to time_, across wraps. With looping events at 0.25 and 0.75,
    // the cursor on 0.75 of pass 0 and time_ at 1.5, it fires 0.75, then 1.25, and stops at 1.75.
    for (;;) {
        if (nextEvent_ >= events.size()) {
            if (!loop) return Flow::Go;
            ++eventLoop_;
            nextEvent_ = 0;
        }
        const ClipEvent& e = events[nextEvent_];
        double at = double(eventLoop_) + double(e.time);
        if (at > time_) return Flow::Go;
        // Moved on before the call, so a halt inside the callee does not make the same event fire
        // again on resuming.
        ++nextEvent_;
        std::string controllerName = controller_->name;  // the callee may swap the controller
        int called = world().CallOperation(gameObject(), e.function, e.argument);
        if (!self) return Flow::Stop;
        if (called == 0)
            WarnOnce("op|" + controllerName + "|" + e.function,
                     Describe() + ": clip \"" + clip->name + "\" calls \"" + e.function +
                         "\", which no behaviour of the object declares (controller \"" + controllerName + "\")");
        Flow flow = Check(self, serial, entry);
        if (flow == Flow::Stop) return flow;
        if (flow == Flow::Halt) {
            // If a frame from 0.2 to 0.5 halts on an event at 0.3, time_ goes back to 0.3 and an
            // event at 0.4 still fires later. The max keeps time from falling below the frame's
            // start.
            time_ = std::max(at, passStart_);  // resume right after this event
            return flow;
        }
    }
}

Animator::Flow Animator::ApplyTracks() {
    const AnimationClip* clip = Clip();
    if (!clip) return Flow::Go;
    float p = float(Position());
    if (!windows_.empty()) {
        Ref<Animator> self(this);
        uint64_t serial = entrySerial_;
        for (size_t b = 0; b < windows_.size(); ++b) {
            // Windows that overlap on one child are settled by clip order. The end is exclusive,
            // so a window ending at 1 closes when a non-looping clip reaches its last frame.
            int want = -1;  // the last window of this child that holds the position
            for (size_t w = 0; w < clip->windows.size(); ++w) {
                const ClipWindow& win = clip->windows[w];
                if (windowBinding_[w] == int(b) && p >= win.start && p < win.end) want = int(w);
            }
            WindowBinding& wb = windows_[b];
            // Children are touched only on a change. kCarried never equals a wanted value, so a
            // carried child either takes its new offset and size or is switched off on the first
            // pass.
            if (want == wb.active) continue;
            wb.active = want;
            GameObject* child = wb.child.Get();
            if (!child) continue;
            if (want >= 0) {
                const ClipWindow& win = clip->windows[size_t(want)];
                // Offset and size are written before SetActive so the child comes on already in
                // place. They are not put back when the window closes.
                if (win.hasOffset) child->transform().localPosition = win.offset;
                if (win.hasSize) WriteColliderSize(*child, win.size);
            }
            child->SetActive(want >= 0);
            if (!self || entrySerial_ != serial) return Flow::Stop;
        }
    }
    if (!clip->root.empty()) {
        Vector3 position, euler;
        SampleRoot(clip->root, p, position, euler);
        transform().localPosition = position;
        transform().localRotation = Quaternion::Euler(euler);
    }
    if (!clip->children.empty()) {
        // Bound on first use and kept until the next SetUpState. A missing child is logged and
        // left out, and the other tracks still run.
        if (!childTracksBound_) {
            for (const ChildTrack& track : clip->children) {
                GameObject* child = gameObject().Find(track.child);
                if (!child)
                    WarnOnce("track|" + (controller_ ? controller_->name : "") + "|" + clip->name + "|" + track.child,
                             Describe() + ": clip \"" + clip->name + "\" moves \"" + track.child +
                                 "\", which is not a child of the object");
                else childTracks_.emplace_back(Ref<GameObject>(child), &track);
            }
            childTracksBound_ = true;
        }
        for (const auto& [child, track] : childTracks_)
            if (GameObject* o = child.Get()) {
                Vector3 position, euler;
                SampleRoot(track->keys, p, position, euler);
                if (mirrorChildTracks) {
                    // A position of (1, 2, 3) becomes (-1, 2, 3), and a turn of (10, 20, 30)
                    // becomes (10, -20, -30).
                    position.x = -position.x;
                    euler = {euler.x, -euler.y, -euler.z};
                }
                o->transform().localPosition = position;
                o->transform().localRotation = Quaternion::Euler(euler);
            }
    }
    if (animateBones && !clip->bones.empty()) {
        // Covers animateBones being switched on after the state was entered; the blend then starts
        // from the pose the bones have now.
        if (!bonesBound_) BindBones(*clip);
        float w = blendWeight();
        for (const BoneBinding& b : bones_)
            if (GameObject* o = b.bone.Get()) {
                Quaternion q = SampleBone(*b.track, p);
                o->transform().localRotation = w < 1 ? Slerp(b.from, q, w) : q;
            }
    }
    return Flow::Go;
}

// ---------------------------------------------------------------- tracks

void Animator::BindWindows(const AnimationClip& clip, std::vector<Ref<GameObject>>& carried) {
    // Windows naming the same path share one binding: "A", "B", "A" gives two bindings and
    // windowBinding_ 0, 1, 0. A missing child still gets a binding, with an empty reference, so
    // both lists stay aligned.
    for (size_t w = 0; w < clip.windows.size(); ++w) {
        const std::string& path = clip.windows[w].child;
        int b = -1;
        for (size_t k = 0; k < windows_.size(); ++k)
            if (clip.windows[windows_[k].firstWindow].child == path) b = int(k);
        if (b < 0) {
            GameObject* child = gameObject().Find(path);
            if (!child)
                WarnOnce("child|" + (controller_ ? controller_->name : "") + "|" + clip.name + "|" + path,
                         Describe() + ": clip \"" + clip.name + "\" has a window for \"" + path +
                             "\", which is not a child of the object");
            WindowBinding wb;
            wb.child = Ref<GameObject>(child);
            wb.firstWindow = w;
            auto it = std::find_if(carried.begin(), carried.end(),
                                   [&](const Ref<GameObject>& c) { return child && c.Get() == child; });
            if (it != carried.end()) {
                wb.active = kCarried;
                carried.erase(it);
            }
            b = int(windows_.size());
            windows_.push_back(std::move(wb));
        }
        windowBinding_.push_back(b);
    }
}

void Animator::BindBones(const AnimationClip& clip) {
    bones_.clear();
    for (const BoneTrack& track : clip.bones) {
        GameObject* bone = gameObject().Find(track.bone);
        if (!bone) {
            WarnOnce("bone|" + (controller_ ? controller_->name : "") + "|" + clip.name + "|" + track.bone,
                     Describe() + ": clip \"" + clip.name + "\" animates \"" + track.bone +
                         "\", which is not a child of the object");
            continue;
        }
        // The current local rotation is kept as the fixed start of the blend; ApplyTracks slerps
        // from it, not from last frame's result.
        bones_.push_back({Ref<GameObject>(bone), &track, bone->transform().localRotation});
    }
    bonesBound_ = true;
}

void Animator::SwitchWindowsOff() {
    // Collected first and switched off afterwards, because SetActive can run code that changes
    // windows_ during the walk.
    std::vector<Ref<GameObject>> off;
    for (WindowBinding& wb : windows_) {
        if (wb.active != -1 && wb.child) off.push_back(wb.child);
        wb.active = -1;
    }
    for (const Ref<GameObject>& c : off)
        if (GameObject* o = c.Get()) o->SetActive(false);
}

// Through reflection, so the animator needs no physics header.
void Animator::WriteColliderSize(GameObject& child, Vector3 size) {
    Component* collider = child.GetComponent(std::string_view("BoxCollider"));
    if (!collider) return;
    const FieldInfo* field = collider->Type().FindField("size");
    std::string error = "it has no field \"size\"";
    if (field && field->set && field->set(*collider, Value::Vec3(size), world(), error)) return;
    WarnOnce("size|" + child.name,
             Describe() + ": cannot write a window's size into the BoxCollider of \"" + child.name + "\": " + error);
}

// ---------------------------------------------------------------- transitions

const AnimatorTransition* Animator::FindTransition() const {
    // Any-state transitions come before the state's own, and within each list the first that holds
    // wins, so order in the data is priority.
    for (int i : controller_->anyStateTransitions)
        if (Holds(controller_->transitions[size_t(i)])) return &controller_->transitions[size_t(i)];
    for (int i : controller_->stateTransitions[size_t(state_)])
        if (Holds(controller_->transitions[size_t(i)])) return &controller_->transitions[size_t(i)];
    return nullptr;
}

bool Animator::Holds(const AnimatorTransition& t) const {
    // Without canSelf, an any-state transition whose condition stays true would restart its own
    // target every frame.
    if (t.from == AnimatorTransition::kAnyState && t.to == state_ && !t.canSelf) return false;
    for (const AnimatorCondition& c : t.conditions)
        if ((values_[size_t(c.parameter)] != 0) != c.is) return false;
    // All conditions have matched by now; a transition with no conditions and no exit time
    // therefore holds at once.
    return !t.hasExitTime || ExitReached(t.exitTime);
}

bool Animator::ExitReached(float exitTime) const {
    double e = exitTime;
    // Time is capped at 1 here, so an exit time above 1 is never reached.
    if (!controller_->states[size_t(state_)].loop) return time_ >= e;
    if (time_ < e) return false;
    // Past the exit point within the current pass, or this frame wrapped across it.
    if (time_ - std::floor(time_) >= e - std::floor(e)) return true;
    // Finds the latest exit point at or before time_. With exit 0.75 and a frame from 1.7 to 2.1
    // that is 1.75, which lies after 1.7, so it holds; a following frame from 2.1 to 2.3 does not.
    return std::floor(time_ - e) + e > passStart_;
}

double Animator::Position() const {
    if (controller_->states[size_t(state_)].loop) return time_ - std::floor(time_);
    return std::min(time_, 1.0);
}

double Animator::ClipLength(int state) const {
    const AnimationClip* clip = stateClips_[size_t(state)];
    return clip ? double(clip->length) : 1.0;
}

// ---------------------------------------------------------------- lifecycle and messages

void Animator::Awake() { world().animators().Register(*this); }

void Animator::OnDisable() { SwitchWindowsOff(); }

void Animator::WarnOnce(const std::string& key, const std::string& line) const {
    // The log belongs to the world's animator system, so an animator not yet attached stays
    // silent.
    if (IsAttached()) world().animators().WarnOnce(key, line);
}

std::string Animator::Describe() const {
    return IsAttached() ? "Animator on \"" + gameObject().name + "\"" : std::string("Animator");
}

}  // namespace kestrune
