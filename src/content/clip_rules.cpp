// Per-clip content rules.
#include "content/clip_rules.h"

#include <algorithm>
#include <cstdio>

#include "content/event_vocabulary.h"
#include "content/fighter_layout.h"

namespace kestrune {

namespace {

// Checks that the animation clips of a character carry the events and collision windows the
// fighters need. CheckCharacterClips walks the animator's states, finds the clip for each and
// hands it to one ClipChecker, which applies rules for any clip, then for things switched on and
// off, then for the state by name. Attacks are also measured against the combo window that
// ComboExitTime reads from the animator's transitions. Event and window times are fractions of the
// clip, 0 to 1, and must be multiplied by its length to compare with seconds. The first fault
// fills the error string and ends the check.
constexpr float kPruneTime = 0.1f;     // a chain's stale requests are cleared this far into an attack
constexpr float kPruneMargin = 0.02f;  // the combo window must open after that
constexpr float kClearTime = 0.2f;     // Evade / Step Back requests are cleared this far in
// Unlike the three values above, which are seconds, this one is a fraction of the clip: in a 2 s
// clip it allows 0.1 s.
constexpr float kStopSlack = 0.05f;    // a lunge's Stop may come this long after its box closes

// %g drops trailing zeros and float noise, so 0.1f reads as "0.1" in a message and not as
// "0.100000001".
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

// Matches integer arguments only: a float 0 is not taken for the integer 0.
bool IsArg(const ClipEvent& e, int value) { return e.argument.kind == Value::Kind::Int && e.argument.i == value; }

// Holds references to the character, the animator and the caller's error string, so all three must
// outlive it. One checker serves all states of a character; Check points it at the next clip, and
// the other methods work on that clip.
class ClipChecker {
public:
    ClipChecker(const CharacterDef& c, const AnimatorController& graph, std::string& error)
        : c_(c), graph_(graph), error_(error) {}

    bool Check(const std::string& state, const AnimationClip& clip, const std::string& file) {
        name_ = state;
        file_ = file;
        clip_ = &clip;
        // The order matters: General has proved event names, argument kinds and times before the
        // later rules read them, and && stops at the first fault.
        return General() && Balanced() && ForState();
    }

private:
    // Returns false so that a rule can report and leave in one statement.
    bool Fail(const std::string& what) {
        error_ =
            file_ + ": character " + std::to_string(c_.index) + " (" + c_.name + "): clip \"" + name_ + "\": " + what;
        return false;
    }

    // The result keeps the order of the clip's own list and points into it, so it is valid only
    // while that clip is.
    std::vector<const ClipEvent*> Events(const char* function) const {
        std::vector<const ClipEvent*> out;
        for (const ClipEvent& e : clip_->events)
            if (e.function == function) out.push_back(&e);
        return out;
    }
    // An arg below 0 means any argument. First("Hit", 0) skips a Hit 1, while First("Hit") would
    // return it.
    const ClipEvent* First(const char* function, int arg = -1) const {
        for (const ClipEvent& e : clip_->events)
            if (e.function == function && (arg < 0 || IsArg(e, arg))) return &e;
        return nullptr;
    }
    std::vector<const ClipWindow*> Windows(const char* child) const {
        std::vector<const ClipWindow*> out;
        for (const ClipWindow& w : clip_->windows)
            if (w.child == child) out.push_back(&w);
        return out;
    }

    // Rules for every clip, whatever its state: a sensible length, events the fighters answer with
    // arguments of the right kind, windows on real children and bones of the model.
    bool General() {
        if (clip_->length < 0.1f || clip_->length > 6.0f)
            return Fail("length " + Num(clip_->length) + " s is outside 0.1 .. 6");
        for (size_t i = 0; i < clip_->events.size(); ++i) {
            const ClipEvent& e = clip_->events[i];
            std::string at = "events[" + std::to_string(i) + "] ";
            const EventSignature* signature = FindFighterEvent(e.function);
            if (!signature) return Fail(at + "\"" + e.function + "\" is not an operation the fighters answer");
            std::string why;
            if (!CheckEventArgument(*signature, e.argument, why)) return Fail(at + why);
            if (e.time < 0 || e.time > 1) return Fail(at + "time " + Num(e.time) + " is outside the clip (0 .. 1)");
        }
        const std::vector<std::string>& children = FighterChildNames();
        for (size_t i = 0; i < clip_->windows.size(); ++i) {
            const ClipWindow& w = clip_->windows[i];
            std::string at = "windows[" + std::to_string(i) + "] ";
            if (std::find(children.begin(), children.end(), w.child) == children.end())
                return Fail(at + "names \"" + w.child + "\", which is not a child of the fighter template");
            // A size makes sense only for a child with a collision box, so a window on any other
            // child may switch it but not resize it.
            if (w.hasSize && !IsFighterBox(w.child)) return Fail(at + "sizes \"" + w.child + "\", which has no box");
            if (w.hasSize && (w.size.x <= 0 || w.size.y <= 0 || w.size.z <= 0))
                return Fail(at + "size must be above 0 on every side");
            // Applies only when the window moves the box. Without an offset of its own the window
            // passes.
            if ((w.child == kBoxDamaged || w.child == kBoxDefender) && w.hasOffset && w.offset.z <= 0)
                return Fail(at + "puts \"" + w.child +
                            "\" behind the fighter: its offset z must be above 0 (in front)");
            // A window of no length is refused too: 0.3 .. 0.3 fails.
            if (w.start < 0 || w.end > 1 || w.start >= w.end)
                return Fail(at + Num(w.start) + " .. " + Num(w.end) +
                            " must lie inside the clip (0 .. 1) and end after it starts");
        }
        const std::vector<std::string>& bones = FighterBonePaths();
        for (size_t i = 0; i < clip_->bones.size(); ++i)
            if (std::find(bones.begin(), bones.end(), clip_->bones[i].bone) == bones.end())
                return Fail("bones[" + std::to_string(i) + "] \"" + clip_->bones[i].bone +
                            "\" is not a bone of the model");
        return true;
    }

    // What a clip switches on it also switches back.
    bool Balanced() {
        // Only the last SetTimeScale counts, so a clip may slow down in several steps. Without
        // this, slow motion would outlast the clip.
        auto scale = Events("SetTimeScale");
        if (!scale.empty() && scale.back()->argument.AsFloat() != 1.0f)
            return Fail("the last SetTimeScale must put the time scale back to 1");
        auto cam = Events("SetActiveCameraMain");
        if (!cam.empty() && !IsArg(*cam.back(), 0))
            return Fail("the cinematic camera must end (SetActiveCameraMain 0)");
        // Each 0 needs a 1 somewhere after it in the list, and one 1 can answer several: 0, 0, 1
        // passes and 1, 0 fails. Left open, the fighter would stay unable to run or walk back, or
        // keep passing through the opponent.
        for (const char* f : {"SetIsAllowStartRun", "SetIsAllowStartWalkBack", "SetLayerCollisionPlayerEnemy"}) {
            auto list = Events(f);
            for (size_t i = 0; i < list.size(); ++i) {
                if (!IsArg(*list[i], 0)) continue;
                bool closes = false;
                for (size_t k = i + 1; k < list.size(); ++k) closes = closes || IsArg(*list[k], 1);
                if (!closes)
                    return Fail(std::string(f) + " 0 at " + Num(list[i]->time) + " is never followed by " + f + " 1");
            }
        }
        return true;
    }

    // Compares the whole name, so "Attack1" can't match "Attack10". The result 0 means the state
    // is no attack, which ForState uses as its condition.
    int AttackNumber() const {
        for (int n = 1; n <= 10; ++n)
            if (name_ == "Attack" + std::to_string(n)) return n;
        return 0;
    }

    // Picks the rules by state name. The attack and skill branches return directly because they
    // have their own rules for SetKnockdown and CreateThrowWeapon; the other states go on to the
    // two bans at the end. A state with no branch gets only those bans.
    bool ForState() {
        const std::string& s = name_;
        if (s == "Hit01" || s == "Hit02" || s == "Hit03" || s == "Hit Knockdown") {
            if (!First("Hit", 0)) return Fail("a hit reaction needs the event Hit 0 (the damage)");
            if (s == "Hit Knockdown" && !First("AddForceAttackY")) return Fail("the knockdown needs AddForceAttackY");
        } else if (s == "Block") {
            if (!First("Hit", 1)) return Fail("the block needs the event Hit 1 (a blocked hit)");
            if (!First("PlayBlockSound")) return Fail("the block needs PlayBlockSound");
        } else if (s == "Run") {
            if (!First("SetIsStartRun")) return Fail("the run needs SetIsStartRun (it starts the run speed)");
        } else if (s == "Walk Back") {
            if (!First("SetIsStartWalkBack")) return Fail("the walk back needs SetIsStartWalkBack");
            if (!First("PlayWalkBackSound")) return Fail("the walk back needs PlayWalkBackSound");
        } else if (s == "Evade") {
            if (!Cleared()) return false;
            const ClipEvent* off = First("SetLayerCollisionPlayerEnemy", 0);
            const ClipEvent* push = First("AddForceEvade");
            const ClipEvent* on = First("SetLayerCollisionPlayerEnemy", 1);
            // The push may share its time with the 0 but must come strictly before the 1, so
            // collision is off when the evade force is applied. 0 at 0.1, push at 0.1 and 1 at 0.6
            // passes.
            if (!off || !push || !on || off->time > push->time || push->time >= on->time)
                return Fail(
                    "the evade needs SetLayerCollisionPlayerEnemy 0, then AddForceEvade, then "
                    "SetLayerCollisionPlayerEnemy 1");
        } else if (s == "Step Back") {
            if (!Cleared()) return false;
            // Only the first push is looked at, and it must be negative, since a positive force is
            // a lunge forward.
            const ClipEvent* push = First("AddForceAttackX");
            if (!push || push->argument.AsFloat() >= 0)
                return Fail("the step back needs a backward AddForceAttackX (below 0)");
        } else if (s == "DefenseSkill") {
            const ClipEvent* apply = First("HandleDefenseSkill", 0);
            const ClipEvent* end = First("HandleDefenseSkill", 1);
            if (!apply || !end || apply->time >= end->time)
                return Fail("the defense skill needs HandleDefenseSkill 0, then HandleDefenseSkill 1");
        } else if (s == "Skill") {
            return Skill();
        } else if (int n = AttackNumber()) {
            return Attack(n);
        }
        if (First("SetKnockdown")) return Fail("only the knockdown attack and the skill may SetKnockdown");
        if (First("CreateThrowWeapon")) return Fail("only an attack may throw the weapon");
        return true;
    }

    // The request that led here is cleared 0.2 s in; a shorter clip would start it again.
    bool Cleared() {
        // The least length is 0.2 + 0.05 = 0.25 s, so a 0.2 s clip is refused although it just
        // reaches the clearing time.
        if (clip_->length < kClearTime + 0.05f)
            return Fail("length " + Num(clip_->length) + " s: at least " + Num(kClearTime + 0.05f) + " s");
        return true;
    }

    // A single BoxDefender window has to cover the whole hit with room on both sides. For a hit
    // 0.3 .. 0.5, 0.25 .. 0.55 passes but 0.3 .. 0.6 does not, as it opens at the same moment. A
    // hit that starts at 0 or ends at 1 can therefore never pass.
    bool Guarded(const ClipWindow& hit) {
        for (const ClipWindow* d : Windows(kBoxDefender))
            if (d->start < hit.start && d->end > hit.end) return true;
        return Fail("the BoxDamaged window " + Num(hit.start) + " .. " + Num(hit.end) +
                    " needs a BoxDefender window that opens before it and closes after it");
    }

    // Each forward push must fall inside a BoxAttack window, and a Stop must come about when that
    // window closes, or the fighter would go on sliding. With a box 0.2 .. 0.4 and a push at 0.25,
    // Stop may lie from 0.38 to 0.45. Pushes of 0 or below are skipped.
    bool Lunges() {
        for (const ClipEvent* e : Events("AddForceAttackX")) {
            if (e->argument.AsFloat() <= 0) continue;
            const ClipWindow* box = nullptr;
            for (const ClipWindow* w : Windows(kBoxAttack))
                if (w->start <= e->time && e->time < w->end) box = w;
            if (!box)
                return Fail("the lunge (AddForceAttackX at " + Num(e->time) + ") needs the BoxAttack window during it");
            bool stops = false;
            for (const ClipEvent* st : Events("Stop"))
                stops = stops || (st->time >= box->end - 0.02f && st->time <= box->end + kStopSlack);
            if (!stops) return Fail("the lunge needs Stop where its BoxAttack window closes (" + Num(box->end) + ")");
        }
        return true;
    }

    // An attack must hit by window or by throw, with a defender window around each. It must be
    // done hitting before a follow-up can cut in, and announce a knockdown only if it is the
    // character's knockdown attack.
    bool Attack(int n) {
        auto hits = Windows(kBoxDamaged);
        auto throws = Events("CreateThrowWeapon");
        // True only for the one attack the character throws in. Its other attacks must not contain
        // CreateThrowWeapon.
        bool thrower = c_.throwWeapon && c_.throwWeapon->attack == n;
        if (thrower) {
            if (throws.empty())
                return Fail("the character throws its weapon in this attack: it needs CreateThrowWeapon");
            for (const ClipEvent* t : throws)
                if (!IsArg(*t, c_.throwWeapon->anchor))
                    return Fail("CreateThrowWeapon " + std::to_string(t->argument.i) + " does not match the anchor " +
                                std::to_string(c_.throwWeapon->anchor) + " of the character's throw");
        } else if (!throws.empty()) {
            return Fail(c_.throwWeapon
                            ? "the character throws in Attack" + std::to_string(c_.throwWeapon->attack) + " only"
                            : "the character has no weapon to throw");
        }
        if (hits.empty() && throws.empty()) return Fail("the attack never hits: no BoxDamaged window and no throw");
        for (const ClipWindow* h : hits)
            if (!Guarded(*h)) return false;
        for (const ClipEvent* t : throws) {
            bool guarded = false;
            for (const ClipWindow* d : Windows(kBoxDefender))
                guarded = guarded || (d->start < t->time && d->end > t->time);
            if (!guarded) return Fail("the throw at " + Num(t->time) + " needs a BoxDefender window around it");
        }
        // 2 lies beyond any time in a clip, so the first min replaces it. The check above has made
        // sure there is at least one hit or throw.
        float firstHit = 2;
        for (const ClipWindow* h : hits) firstHit = std::min(firstHit, h->start);
        for (const ClipEvent* t : throws) firstHit = std::min(firstHit, t->time);

        float exit = ComboExitTime(graph_, n);
        // ComboExitTime gives -1 when nothing follows the attack, and then there is no window to
        // test.
        if (exit > 0) {
            // Here the fraction becomes seconds. With an exit time of 0.5, a 0.2 s clip opens its
            // window at 0.1 s, under the needed 0.12, and fails; a 0.3 s clip opens at 0.15 s and
            // passes.
            if (exit * clip_->length < kPruneTime + kPruneMargin)
                return Fail("its combo window opens " + Num(exit * clip_->length) +
                            " s in, before the chain's stale requests are cleared (" + Num(kPruneTime + kPruneMargin) +
                            " s): lengthen the clip");
            // A hit may end exactly when the combo window opens, but a throw must come strictly
            // earlier, since a throw at that moment could already be cut off.
            for (const ClipWindow* h : hits)
                if (h->end > exit)
                    return Fail("the BoxDamaged window ends at " + Num(h->end) + ", after the combo window opens (" +
                                Num(exit) + "): a follow-up would cut the hit");
            for (const ClipEvent* t : throws)
                if (t->time >= exit) return Fail("the throw comes after the combo window opens (" + Num(exit) + ")");
        }
        if (!First("SetSwapDirection")) return Fail("an attack needs SetSwapDirection near its end");
        if (!Lunges()) return false;
        const ClipEvent* kd = First("SetKnockdown");
        if (n == c_.KnockdownAttack()) {
            // SetKnockdown may share its time with the first hit but not follow it, or that hit
            // would land as an ordinary one.
            if (!kd || kd->time > firstHit) return Fail("the knockdown attack needs SetKnockdown before its hit");
        } else if (kd) {
            return Fail("only the knockdown attack (Attack" + std::to_string(c_.KnockdownAttack()) +
                        ") and the skill may SetKnockdown");
        }
        return true;
    }

    // The skill has several guarded hits, and only the last may knock down, because a fall after
    // an earlier one would spoil the rest.
    bool Skill() {
        const ClipEvent* start = First("SetActiveCameraMain", 1);
        if (!start || start->time > 0.1f)
            return Fail("the skill opens its cinematic camera (SetActiveCameraMain 1) at its start");
        auto hits = Windows(kBoxDamaged);
        if (hits.size() < 2) return Fail("the skill needs several BoxDamaged windows");
        for (const ClipWindow* h : hits)
            if (!Guarded(*h)) return false;
        const ClipWindow* last = hits.back();
        // Finds the last hit by start time, so the windows need not be listed in order.
        for (const ClipWindow* h : hits) last = h->start > last->start ? h : last;
        float before = 0;
        // `before` becomes the latest end among the other hits. With hits 0.2 .. 0.3, 0.4 .. 0.5
        // and 0.7 .. 0.8, SetKnockdown must lie from 0.5 to 0.7. If an earlier hit overlaps the
        // last one, no time fits and the clip is refused.
        for (const ClipWindow* h : hits)
            if (h != last) before = std::max(before, h->end);
        const ClipEvent* kd = First("SetKnockdown");
        if (!kd || kd->time > last->start || kd->time < before)
            return Fail("the skill's final hit needs SetKnockdown between the earlier hits and it");
        if (First("CreateThrowWeapon")) return Fail("only an attack may throw the weapon");
        return Lunges();
    }

    const CharacterDef& c_;
    const AnimatorController& graph_;
    std::string& error_;
    std::string name_, file_;
    const AnimationClip* clip_ = nullptr;
};

}  // namespace

// Gives the earliest fraction of the attack at which a requested follow-up can take over, or -1 if
// the state or such a transition is missing. The earliest is what counts, since the hit must be
// over by then: with exits at 0.6 and 0.75 the result is 0.6.
float ComboExitTime(const AnimatorController& graph, int attack) {
    int from = graph.FindState("Attack" + std::to_string(attack));
    if (from < 0) return -1;
    float best = -1;
    for (const AnimatorTransition& t : graph.transitions) {
        // A transition without conditions is no answer to a request, and one without an exit time
        // has no moment to compare, so both are skipped.
        if (t.from != from || t.conditions.empty() || !t.hasExitTime) continue;
        const std::string& to = graph.states[size_t(t.to)].name;
        if (to.rfind("Attack", 0) != 0 && to != "Skill") continue;
        if (best < 0 || t.exitTime < best) best = t.exitTime;
    }
    return best;
}

// The check starts from the states, so a clip that no state uses is not looked at, and a clip
// shared by two states is checked under the rules of each.
bool CheckCharacterClips(const CharacterDef& character, const AnimatorController& graph, std::string& error) {
    ClipChecker checker(character, graph, error);
    for (const AnimatorState& state : graph.states) {
        const AnimationClip* clip = nullptr;
        std::string file;
        for (const auto& layer : character.clips) {
            if (!layer) continue;
            // The first layer that has the clip wins, so a clip in an earlier layer replaces one
            // of the same name in a later layer. Its source is kept so that messages name the file
            // the clip came from.
            if ((clip = layer->Find(state.clip))) {
                file = layer->source;
                break;
            }
        }
        if (!clip) {
            error = character.file + ": character " + std::to_string(character.index) + " (" + character.name +
                    "): no clip \"" + state.clip + "\" for the state \"" + state.name +
                    "\" in its clips or the shared ones";
            return false;
        }
        // The clip is looked up by state.clip, but the rules are chosen by state.name, and the two
        // may differ.
        if (!checker.Check(state.name, *clip, file)) return false;
    }
    return true;
}

}  // namespace kestrune
