// Reading controllers and clip sets from JSON, with a fault list naming file and JSON path.
// Depends on nlohmann-json and std::filesystem.
#include "platform/animator_library.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace kestrune {

namespace {

using Json = nlohmann::json;

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }
// Builds the JSON path shown in faults. The root has an empty path, so Key("", "states") is
// "states", while Key("states[3]", "clip") is "states[3].clip".
std::string Key(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}
std::string Index(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// Collects the faults of one document; every check reports and lets the caller go on.
class Reader {
public:
    // Both arguments are kept by reference, so the source string and the error list must outlive
    // the reader.
    Reader(const std::string& source, std::vector<std::string>& errors) : source_(source), errors_(errors) {}

    // Adds to the shared error list and to this reader's own count. The list also holds faults of
    // other documents, so callers use the count to tell whether this one is good.
    void Fault(const std::string& path, const std::string& message) {
        errors_.push_back(source_ + ": " + (path.empty() ? "" : path + ": ") + message);
        ++faults;
    }

    bool IsObject(const Json& v, const std::string& path) {
        if (v.is_object()) return true;
        Fault(path, "expected an object");
        return false;
    }

    // Expects obj to be an object, so callers run IsObject first. Each key outside the allowed
    // list gets its own fault, with the accepted keys spelled out.
    void CheckKeys(const Json& obj, const std::string& path, std::initializer_list<std::string_view> allowed) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (std::find(allowed.begin(), allowed.end(), it.key()) != allowed.end()) continue;
            std::string list;
            for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
            Fault(Key(path, it.key()), "unknown key " + Quote(it.key()) + " (expected one of: " + list + ")");
        }
    }

    // Null when absent (a fault when required) or not an array.
    const Json* Array(const Json& obj, const char* key, const std::string& path, bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Fault(Key(path, key), "missing (expected a list)");
            return nullptr;
        }
        if (!it->is_array()) {
            Fault(Key(path, key), "expected a list");
            return nullptr;
        }
        // The pointer refers into the parsed document and is valid only while that document lives.
        return &*it;
    }

    // Returns true only when out was written. On a missing, empty or non-string value out keeps
    // what it held, which lets callers set defaults beforehand. A missing optional key is no
    // fault, but a present one of the wrong type is.
    bool String(const Json& obj, const char* key, const std::string& path, std::string& out, bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Fault(Key(path, key), "missing (expected a name)");
            return false;
        }
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            Fault(Key(path, key), "expected a non-empty string");
            return false;
        }
        out = it->get<std::string>();
        return true;
    }

    bool Bool(const Json& obj, const char* key, const std::string& path, bool& out, bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Fault(Key(path, key), "missing (expected true or false)");
            return false;
        }
        if (!it->is_boolean()) {
            Fault(Key(path, key), "expected true or false");
            return false;
        }
        out = it->get<bool>();
        return true;
    }

    // A finite number in [lo, hi] (or > lo when `aboveLo`), `what` says the range in messages.
    bool Number(const Json& obj, const char* key, const std::string& path, float& out, bool required, float lo,
                float hi, bool aboveLo, const char* what) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Fault(Key(path, key), std::string("missing (expected ") + what + ")");
            return false;
        }
        if (!it->is_number()) {
            Fault(Key(path, key), std::string("expected ") + what);
            return false;
        }
        // The range is tested on the narrowed float, since that is what gets stored. A value of
        // 1e39 is finite as a double but not as a float and is refused; 1e-50 narrows to 0 and
        // fails a range that must be above 0.
        double d = it->get<double>();
        float f = float(d);
        if (!std::isfinite(f) || (aboveLo ? !(f > lo) : !(f >= lo)) || f > hi) {
            std::ostringstream text;
            // Prints the double as read, so the message shows a value close to the one in the
            // file, not the narrowed one.
            text << d;
            Fault(Key(path, key), text.str() + " is out of range (expected " + what + ")");
            return false;
        }
        out = f;
        return true;
    }

    // Always required, with both ends of the range accepted.
    bool Time(const Json& obj, const char* key, const std::string& path, float& out) {
        return Number(obj, key, path, out, true, 0, 1, false, "a normalized time from 0 to 1");
    }

    bool Vec3(const Json& obj, const char* key, const std::string& path, Vector3& out, bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Fault(Key(path, key), "missing (expected [x, y, z])");
            return false;
        }
        bool ok = it->is_array() && it->size() == 3;
        float c[3] = {0, 0, 0};
        // Stops at the first bad component. The results gather in c, so out is written only when
        // all three are finite numbers.
        for (size_t i = 0; ok && i < 3; ++i) {
            ok = (*it)[i].is_number();
            if (ok) c[i] = float((*it)[i].get<double>());
            ok = ok && std::isfinite(c[i]);
        }
        if (!ok) {
            Fault(Key(path, key), "expected [x, y, z] of three numbers");
            return false;
        }
        out = {c[0], c[1], c[2]};
        return true;
    }

    // "A/B" below the animator's object: no empty part.
    void ChildPath(const std::string& childPath, const std::string& path) {
        if (childPath.front() == '/' || childPath.back() == '/' || childPath.find("//") != std::string::npos)
            Fault(path, "child path " + Quote(childPath) + " has an empty part");
    }

    // Goes up with each Fault(). Callers compare it with zero for a whole document or with an
    // earlier reading for one entry.
    int faults = 0;

private:
    const std::string& source_;
    std::vector<std::string>& errors_;
};

// ---------------------------------------------------------------- controllers

std::shared_ptr<AnimatorController> ReadController(const Json& root, const std::string& name, const std::string& source,
                                                   Reader& r) {
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    c->source = source;
    r.CheckKeys(root, "", {"parameters", "defaultState", "states", "transitions"});

    if (const Json* params = r.Array(root, "parameters", "", true)) {
        for (size_t i = 0; i < params->size(); ++i) {
            std::string path = Index("parameters", i);
            const Json& p = (*params)[i];
            if (!r.IsObject(p, path)) continue;
            r.CheckKeys(p, path, {"name", "type"});
            AnimatorParameter param;
            // The result is kept instead of skipping the entry at once, so a parameter with a bad
            // name still has its type checked.
            bool named = r.String(p, "name", path, param.name, true);
            std::string type;
            if (r.String(p, "type", path, type, true)) {
                if (type == "trigger") param.kind = ParameterKind::Trigger;
                else if (type != "bool")
                    r.Fault(Key(path, "type"), Quote(type) + " is not a parameter type (bool or trigger)");
            }
            if (!named) continue;
            // Lookups go by id alone, so two different names with the same hash could not be told
            // apart. The loop below refuses that case as well as a plain repeat.
            param.id = StringToHash(param.name);
            bool clash = false;
            for (const AnimatorParameter& other : c->parameters) {
                if (other.name == param.name)
                    r.Fault(Key(path, "name"), "parameter " + Quote(param.name) + " is declared twice");
                else if (other.id == param.id)
                    r.Fault(Key(path, "name"),
                            "parameter " + Quote(param.name) + " has the same id as " + Quote(other.name));
                else continue;
                // Reached only after one of the two faults above, since the else branch continues
                // past it.
                clash = true;
            }
            if (!clash) c->parameters.push_back(std::move(param));
        }
    }

    if (const Json* states = r.Array(root, "states", "", true)) {
        if (states->empty()) r.Fault("states", "a controller needs at least one state");
        for (size_t i = 0; i < states->size(); ++i) {
            std::string path = Index("states", i);
            const Json& s = (*states)[i];
            if (!r.IsObject(s, path)) continue;
            r.CheckKeys(s, path, {"name", "clip", "speed", "loop"});
            AnimatorState state;
            bool named = r.String(s, "name", path, state.name, true);
            // Also runs when "clip" is present but malformed; the fault is then already recorded.
            // With no clip given, state "Idle" plays clip "Idle".
            if (!r.String(s, "clip", path, state.clip, false)) state.clip = state.name;
            r.Number(s, "speed", path, state.speed, false, 0, 1e6f, false, "a speed of 0 or more");
            r.Bool(s, "loop", path, state.loop, false);
            // The checks above have already run, so an unnamed state still reports its other
            // faults before it is dropped.
            if (!named) continue;
            if (c->FindState(state.name) >= 0) {
                r.Fault(Key(path, "name"), "state " + Quote(state.name) + " is declared twice");
                continue;
            }
            state.nameHash = StringToHash(state.name);
            c->states.push_back(std::move(state));
        }
    }

    std::string defaultName;
    if (r.String(root, "defaultState", "", defaultName, true)) {
        c->defaultState = c->FindState(defaultName);
        if (c->defaultState < 0) {
            r.Fault("defaultState", "unknown state " + Quote(defaultName));
            // Replaces the -1 from FindState. The fault just raised already keeps this controller
            // out of the library.
            c->defaultState = 0;
        }
    }

    if (const Json* transitions = r.Array(root, "transitions", "", false)) {
        for (size_t i = 0; i < transitions->size(); ++i) {
            std::string path = Index("transitions", i);
            const Json& t = (*transitions)[i];
            if (!r.IsObject(t, path)) continue;
            r.CheckKeys(t, path, {"from", "to", "conditions", "exitTime", "blend", "canSelf"});
            AnimatorTransition tr;
            // Remembered so that this transition can be judged alone; faults of earlier entries
            // must not cause it to be dropped.
            int faultsBefore = r.faults;
            std::string from, to;
            // For "*" the default kAnyState stays in place. FindState also answers -1 for an
            // unknown name, the same number as kAnyState, so only the fault keeps a misspelt state
            // from becoming an any-state transition.
            if (r.String(t, "from", path, from, true) && from != "*") {
                tr.from = c->FindState(from);
                if (tr.from < 0) r.Fault(Key(path, "from"), "unknown state " + Quote(from));
            }
            if (r.String(t, "to", path, to, true)) {
                tr.to = c->FindState(to);
                if (tr.to < 0) r.Fault(Key(path, "to"), "unknown state " + Quote(to));
            }
            if (const Json* conds = r.Array(t, "conditions", path, false)) {
                for (size_t k = 0; k < conds->size(); ++k) {
                    std::string cpath = Index(Key(path, "conditions"), k);
                    const Json& cj = (*conds)[k];
                    if (!r.IsObject(cj, cpath)) continue;
                    r.CheckKeys(cj, cpath, {"parameter", "is"});
                    AnimatorCondition cond;
                    std::string param;
                    if (r.String(cj, "parameter", cpath, param, true)) {
                        cond.parameter = c->FindParameter(StringToHash(param));
                        // The hash lookup may hit a different name with the same id, so the stored
                        // name is compared too. The -1 test has to come first, as it guards the
                        // index.
                        if (cond.parameter < 0 || c->parameters[size_t(cond.parameter)].name != param)
                            r.Fault(Key(cpath, "parameter"), "unknown parameter " + Quote(param));
                    }
                    r.Bool(cj, "is", cpath, cond.is, true);
                    tr.conditions.push_back(cond);
                }
            }
            // Number() returns true only for a present and valid value, so hasExitTime stays false
            // for a missing one and for a malformed one.
            tr.hasExitTime =
                r.Number(t, "exitTime", path, tr.exitTime, false, 0, 1e6f, false, "a normalized time of 0 or more");
            r.Number(t, "blend", path, tr.blend, false, 0, 1e6f, false, "a blend time of 0 or more seconds");
            // Faults on the mere use of the key for a named state, even with the value false.
            if (t.contains("canSelf") && r.Bool(t, "canSelf", path, tr.canSelf, false) && from != "*")
                r.Fault(Key(path, "canSelf"), "applies only to transitions from \"*\"");
            // The contains() test keeps a malformed exitTime from being reported a second time as
            // missing.
            if (tr.conditions.empty() && !tr.hasExitTime && !t.contains("exitTime"))
                r.Fault(path, "a transition without conditions needs an exitTime");
            // The from test leaves out any-state and unknown states, whose -1 would be a bad
            // index. For a state that does not loop, 1.0 passes and 1.5 is a fault; for a looping
            // state both pass.
            if (tr.hasExitTime && tr.exitTime > 1 && tr.from >= 0 && !c->states[size_t(tr.from)].loop)
                r.Fault(Key(path, "exitTime"), "is never reached: state " + Quote(from) + " does not loop");
            // Keeps only transitions that raised no fault, so those stored have valid state and
            // parameter indices.
            if (r.faults == faultsBefore) c->transitions.push_back(std::move(tr));
        }
    }
    // Has to come last, because the lists it builds hold positions in the finished transitions
    // vector.
    c->Index();
    return c;
}

// A base's graph with some parameters turned into triggers.
std::shared_ptr<AnimatorController> ReadDerived(const Json& root, const AnimatorController& base,
                                                const std::string& name, const std::string& source, Reader& r) {
    // A full copy, so changing parameter kinds leaves the base and its other users untouched. The
    // copied lookup lists stay right without another Index() call, because states and transitions
    // do not change.
    auto c = std::make_shared<AnimatorController>(base);
    c->name = name;
    c->source = source;
    if (const Json* triggers = r.Array(root, "triggers", "", false)) {
        for (size_t i = 0; i < triggers->size(); ++i) {
            std::string path = Index("triggers", i);
            const Json& t = (*triggers)[i];
            if (!t.is_string()) {
                r.Fault(path, "expected a parameter name");
                continue;
            }
            const std::string& param = t.get_ref<const std::string&>();
            int k = c->FindParameter(StringToHash(param));
            // Compares the name after the hash lookup, as for conditions, so that another
            // parameter with the same id is not changed by mistake.
            if (k < 0 || c->parameters[size_t(k)].name != param)
                r.Fault(path, "unknown parameter " + Quote(param) + " (not in base " + Quote(base.name) + ")");
            else c->parameters[size_t(k)].kind = ParameterKind::Trigger;
        }
    }
    return c;
}

// ---------------------------------------------------------------- clips

template <class Key>
void CheckTimeOrder(const std::vector<Key>& keys, const std::string& path, Reader& r) {
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].time < keys[i - 1].time) {
            r.Fault(Index(path, i) + ".time", "keys out of time order");
            return;
        }
}

// Fills out.events and sorts it by time, so unlike root, bone and child keys, events may stand in
// the file in any order. An event with a fault is still added, since LoadSources drops the whole
// set in that case.
void ReadEvents(const Json& clip, const std::string& path, AnimationClip& out, Reader& r) {
    const Json* events = r.Array(clip, "events", path, false);
    if (!events) return;
    for (size_t i = 0; i < events->size(); ++i) {
        std::string epath = Index(Key(path, "events"), i);
        const Json& e = (*events)[i];
        if (!r.IsObject(e, epath)) continue;
        r.CheckKeys(e, epath, {"time", "function", "int", "float", "string", "bool"});
        ClipEvent ev;
        r.Time(e, "time", epath, ev.time);
        r.String(e, "function", epath, ev.function, true);
        int arguments = 0;
        // Counts keys that are present, whatever their type, so a wrongly typed second argument
        // still counts as one too many.
        for (const char* k : {"int", "float", "string", "bool"}) arguments += e.contains(k) ? 1 : 0;
        if (arguments > 1) r.Fault(epath, "an event takes at most one argument (int, float, string or bool)");
        // With none of the four keys, ev.argument keeps its default. If several are present, the
        // fault above stands and only the first in the order int, float, string, bool is examined.
        if (auto it = e.find("int"); it != e.end()) {
            // The type test comes first, so the value is read only from an integer. 2.0 is refused
            // because JSON parsing makes it a floating-point number. The range is tested on long
            // long, before the narrowing to int could change the value.
            if (!it->is_number_integer() || it->get<long long>() < INT_MIN || it->get<long long>() > INT_MAX)
                r.Fault(Key(epath, "int"), "expected a whole number");
            else ev.argument = Value::Int(int(it->get<long long>()));
        } else if (auto itf = e.find("float"); itf != e.end()) {
            if (!itf->is_number() || !std::isfinite(float(itf->get<double>())))
                r.Fault(Key(epath, "float"), "expected a number");
            else ev.argument = Value::Float(float(itf->get<double>()));
        } else if (auto its = e.find("string"); its != e.end()) {
            // Reads the value directly instead of through Reader::String, so an empty string is
            // accepted as an argument.
            if (!its->is_string()) r.Fault(Key(epath, "string"), "expected a string");
            else ev.argument = Value::String(its->get<std::string>());
        } else if (auto itb = e.find("bool"); itb != e.end()) {
            if (!itb->is_boolean()) r.Fault(Key(epath, "bool"), "expected true or false");
            else ev.argument = Value::Bool(itb->get<bool>());
        }
        out.events.push_back(std::move(ev));
    }
    // The sort is stable, so events with the same time keep their file order.
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
}

void ReadWindows(const Json& clip, const std::string& path, AnimationClip& out, Reader& r) {
    const Json* windows = r.Array(clip, "windows", path, false);
    if (!windows) return;
    for (size_t i = 0; i < windows->size(); ++i) {
        std::string wpath = Index(Key(path, "windows"), i);
        const Json& w = (*windows)[i];
        if (!r.IsObject(w, wpath)) continue;
        r.CheckKeys(w, wpath, {"child", "start", "end", "offset", "size"});
        ClipWindow win;
        if (r.String(w, "child", wpath, win.child, true)) r.ChildPath(win.child, Key(wpath, "child"));
        // Both Time() calls must run so that both can report. That is why the second one stands to
        // the left of the && below.
        bool times = r.Time(w, "start", wpath, win.start);
        times = r.Time(w, "end", wpath, win.end) && times;
        // Compared only when both times were read, as a default value would give a misleading
        // second fault. The active range excludes its end, so start 0.2 with end 0.2 would never
        // be active and is refused.
        if (times && !(win.end > win.start)) r.Fault(Key(wpath, "end"), "must be after start");
        win.hasOffset = r.Vec3(w, "offset", wpath, win.offset, false);
        win.hasSize = r.Vec3(w, "size", wpath, win.size, false);
        // A size of zero is accepted, and the offset may be negative.
        if (win.hasSize && (win.size.x < 0 || win.size.y < 0 || win.size.z < 0))
            r.Fault(Key(wpath, "size"), "a size cannot be negative");
        out.windows.push_back(std::move(win));
    }
}

void ReadRoot(const Json& clip, const std::string& path, AnimationClip& out, Reader& r) {
    const Json* keys = r.Array(clip, "root", path, false);
    if (!keys) return;
    std::string rpath = Key(path, "root");
    for (size_t i = 0; i < keys->size(); ++i) {
        std::string kpath = Index(rpath, i);
        const Json& k = (*keys)[i];
        if (!r.IsObject(k, kpath)) continue;
        r.CheckKeys(k, kpath, {"time", "position", "rotation"});
        RootKey key;
        r.Time(k, "time", kpath, key.time);
        r.Vec3(k, "position", kpath, key.position, true);
        // Position and rotation are both required in each root key; neither is carried over from
        // the key before.
        r.Vec3(k, "rotation", kpath, key.rotation, true);
        out.root.push_back(key);
    }
    // Keys are checked and not sorted, so a misplaced key is reported to the file's writer.
    CheckTimeOrder(out.root, rpath, r);
}

void ReadBones(const Json& clip, const std::string& path, AnimationClip& out, Reader& r) {
    const Json* bones = r.Array(clip, "bones", path, false);
    if (!bones) return;
    for (size_t i = 0; i < bones->size(); ++i) {
        std::string bpath = Index(Key(path, "bones"), i);
        const Json& b = (*bones)[i];
        if (!r.IsObject(b, bpath)) continue;
        r.CheckKeys(b, bpath, {"bone", "keys"});
        BoneTrack track;
        if (r.String(b, "bone", bpath, track.bone, true)) r.ChildPath(track.bone, Key(bpath, "bone"));
        std::string kspath = Key(bpath, "keys");
        if (const Json* keys = r.Array(b, "keys", bpath, true)) {
            // Covers only a list that is present but empty; Array() has already reported a missing
            // one.
            if (keys->empty()) r.Fault(kspath, "a bone track needs at least one key");
            for (size_t k = 0; k < keys->size(); ++k) {
                std::string kpath = Index(kspath, k);
                const Json& kj = (*keys)[k];
                if (!r.IsObject(kj, kpath)) continue;
                r.CheckKeys(kj, kpath, {"time", "rotation"});
                BoneKey key;
                Vector3 euler;
                r.Time(kj, "time", kpath, key.time);
                r.Vec3(kj, "rotation", kpath, euler, true);
                // Converted once at load, because bones are interpolated with Slerp on
                // quaternions. Root and child keys keep their Euler angles for linear
                // interpolation.
                key.rotation = Quaternion::Euler(euler);
                track.keys.push_back(key);
            }
        }
        CheckTimeOrder(track.keys, kspath, r);
        out.bones.push_back(std::move(track));
    }
}

// Works like ReadBones, but fills RootKey entries, so each key needs a position as well and the
// rotation stays in Euler angles.
void ReadChildTracks(const Json& clip, const std::string& path, AnimationClip& out, Reader& r) {
    const Json* tracks = r.Array(clip, "children", path, false);
    if (!tracks) return;
    for (size_t i = 0; i < tracks->size(); ++i) {
        std::string tpath = Index(Key(path, "children"), i);
        const Json& t = (*tracks)[i];
        if (!r.IsObject(t, tpath)) continue;
        r.CheckKeys(t, tpath, {"child", "keys"});
        ChildTrack track;
        if (r.String(t, "child", tpath, track.child, true)) r.ChildPath(track.child, Key(tpath, "child"));
        std::string kspath = Key(tpath, "keys");
        if (const Json* keys = r.Array(t, "keys", tpath, true)) {
            if (keys->empty()) r.Fault(kspath, "a child track needs at least one key");
            for (size_t k = 0; k < keys->size(); ++k) {
                std::string kpath = Index(kspath, k);
                const Json& kj = (*keys)[k];
                if (!r.IsObject(kj, kpath)) continue;
                r.CheckKeys(kj, kpath, {"time", "position", "rotation"});
                RootKey key;
                r.Time(kj, "time", kpath, key.time);
                r.Vec3(kj, "position", kpath, key.position, true);
                r.Vec3(kj, "rotation", kpath, key.rotation, true);
                track.keys.push_back(key);
            }
        }
        CheckTimeOrder(track.keys, kspath, r);
        out.children.push_back(std::move(track));
    }
}

// The caller must have checked that root is an object holding "clips", because operator[] on a
// const JSON object is undefined for a missing key. An empty "clips" object gives an empty set
// without a fault.
std::shared_ptr<ClipSet> ReadClipSet(const Json& root, const std::string& name, const std::string& source, Reader& r) {
    auto set = std::make_shared<ClipSet>();
    set->name = name;
    set->source = source;
    r.CheckKeys(root, "", {"clips"});
    const Json& clips = root["clips"];
    if (!r.IsObject(clips, "clips")) return set;
    for (auto it = clips.begin(); it != clips.end(); ++it) {
        // Clip names are free text, so they are put in brackets and quotes, as in
        // clips["Attack1"].length, and a dot in a name cannot be taken for a path step.
        std::string path = "clips[" + Quote(it.key()) + "]";
        const Json& cj = it.value();
        if (!r.IsObject(cj, path)) continue;
        r.CheckKeys(cj, path, {"length", "events", "windows", "root", "bones", "children"});
        AnimationClip clip;
        clip.name = it.key();
        // Zero is refused here, unlike for speed and blend.
        r.Number(cj, "length", path, clip.length, true, 0, 1e6f, true, "a length above 0 seconds");
        ReadEvents(cj, path, clip, r);
        ReadWindows(cj, path, clip, r);
        ReadRoot(cj, path, clip, r);
        ReadBones(cj, path, clip, r);
        ReadChildTracks(cj, path, clip, r);
        // Keys are unique within a parsed JSON object, so no clip of this set meets another with
        // its name.
        set->clips.emplace(clip.name, std::move(clip));
    }
    return set;
}

// Holds a derived controller until its base is loaded. It owns its strings and JSON, because the
// root it was parsed into is local to one pass of the loop in LoadSources.
struct Parsed {
    std::string name, source;
    Json root;
};

}  // namespace

// ---------------------------------------------------------------- the library

bool AnimatorControllerLibrary::LoadFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) {
        errors_.push_back(folder + ": cannot list the folder: " + ec.message());
        return false;
    }
    std::vector<std::string> paths;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code typeError;
        // Uses its own error code, so an entry whose type cannot be read is skipped without ending
        // the listing. The extension test is case-sensitive.
        if (it->is_regular_file(typeError) && it->path().extension() == ".json") paths.push_back(it->path().string());
    }
    // A failed increment leaves the iterator at the end, so the loop stops just as after a full
    // listing. Only ec tells the two apart, and a partial listing loads nothing.
    if (ec) {
        errors_.push_back(folder + ": cannot list the folder: " + ec.message());
        return false;
    }
    // Directory order is unspecified. Sorting gives the same load order and the same order of
    // messages on each run.
    std::sort(paths.begin(), paths.end());
    return LoadFiles(paths);
}

// An unreadable file is reported and skipped, and the rest still load, but the result is then
// false.
bool AnimatorControllerLibrary::LoadFiles(const std::vector<std::string>& paths) {
    std::vector<Source> sources;
    bool ok = true;
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        if (in) text << in.rdbuf();
        // An empty file passes this test, since only text is marked as failed when nothing was
        // copied. LoadSources then reports it as invalid JSON.
        if (!in || in.bad()) {
            errors_.push_back(path + ": cannot read the file");
            ok = false;
            continue;
        }
        sources.push_back({std::filesystem::path(path).stem().string(), path, text.str()});
    }
    // LoadSources must stand on the left: with ok first, one unreadable file would keep all the
    // others from loading.
    return LoadSources(sources) && ok;
}

bool AnimatorControllerLibrary::LoadText(const std::string& name, std::string_view json, const std::string& source) {
    return LoadSources({Source{name, source, std::string(json)}});
}

// Loads in two steps. The first parses each source and stores clip sets and full controllers,
// setting derived ones aside; the second resolves those once their bases exist, so the order of
// sources does not matter. Good documents stay loaded even when others in the batch fail.
bool AnimatorControllerLibrary::LoadSources(const std::vector<Source>& sources) {
    // The list may hold errors from earlier calls, so success means that it did not grow during
    // this one.
    size_t errorsBefore = errors_.size();
    std::vector<Parsed> derived;
    // Controller names seen in this call, including derived ones still waiting and ones that
    // turned out faulty, neither of which is in controllers_.
    std::set<std::string> batchNames;
    // Clip sets and controllers are checked apart, so one of each may share a name. A taken name
    // is refused and the loaded entry stays as it is. A controller must be claimed before it is
    // read, so that a later one with its name is caught even if the first fails.
    auto claim = [&](const Source& s, bool clips) {
        bool taken =
            clips ? clipSets_.count(s.name) > 0 : controllers_.count(s.name) > 0 || batchNames.count(s.name) > 0;
        if (taken)
            errors_.push_back(s.source + ": a " + (clips ? "clip set" : "controller") + " named " + Quote(s.name) +
                              " is already loaded");
        if (!clips) batchNames.insert(s.name);
        return !taken;
    };

    for (const Source& s : sources) {
        Json root;
        try {
            root = Json::parse(s.text);
        } catch (const Json::parse_error& e) {
            errors_.push_back(s.source + ": not valid JSON: " + e.what());
            continue;
        }
        Reader r(s.source, errors_);
        if (!r.IsObject(root, "")) continue;
        // The kind is decided by key alone: "clips" wins over "base", and a document with neither
        // is read as a full controller. A stray key of another kind is then reported by CheckKeys.
        if (root.contains("clips")) {
            if (!claim(s, true)) continue;
            auto set = ReadClipSet(root, s.name, s.source, r);
            // One fault drops the whole set, so a half-read set is never stored.
            if (r.faults == 0) clipSets_[s.name] = std::move(set);
        } else if (root.contains("base")) {
            if (claim(s, false)) derived.push_back({s.name, s.source, std::move(root)});
        } else {
            if (!claim(s, false)) continue;
            auto c = ReadController(root, s.name, s.source, r);
            if (r.faults == 0) controllers_[s.name] = std::move(c);
        }
    }

    // Derived controllers in rounds, so one may derive from another of the same batch.
    bool progress = true;
    // Ends because each round either removes an entry or leaves progress false. If A derives from
    // B, B from C and C from a loaded controller, in that order, round one builds C, round two B
    // and round three A.
    while (!derived.empty() && progress) {
        progress = false;
        for (auto it = derived.begin(); it != derived.end();) {
            // Refers into the entry itself, so it must not be used after the erase below.
            const Json& baseName = it->root["base"];
            auto base = baseName.is_string() ? controllers_.find(baseName.get<std::string>()) : controllers_.end();
            // An unknown base is not a fault yet, since a later entry or round may still supply
            // it.
            if (baseName.is_string() && base == controllers_.end()) {
                ++it;
                continue;
            }
            Reader r(it->source, errors_);
            r.CheckKeys(it->root, "", {"base", "triggers"});
            if (!baseName.is_string()) {
                r.Fault("base", "expected the name of another controller");
            } else {
                auto c = ReadDerived(it->root, *base->second, it->name, it->source, r);
                if (r.faults == 0) controllers_[it->name] = std::move(c);
            }
            // Erased whether it loaded or failed, so its faults are reported once. What waits for
            // a failed one ends up in the loop below.
            it = derived.erase(it);
            progress = true;
        }
    }
    // What is left names a base that never became available. Entries whose base is not a string
    // were erased in the first round, so reading it as a string is valid here.
    for (const Parsed& p : derived) {
        Reader r(p.source, errors_);
        r.Fault("base", "no controller named " + Quote(p.root["base"].get<std::string>()) +
                            " is loaded (missing, broken, or derived in a cycle)");
    }
    return errors_.size() == errorsBefore;
}

// The caller shares ownership of the result, so it stays valid for as long as the pointer is held.
// Null means no controller of that name was stored.
std::shared_ptr<const AnimatorController> AnimatorControllerLibrary::FindController(std::string_view name) const {
    auto it = controllers_.find(name);
    return it == controllers_.end() ? nullptr : it->second;
}

std::shared_ptr<const ClipSet> AnimatorControllerLibrary::FindClips(std::string_view name) const {
    auto it = clipSets_.find(name);
    return it == clipSets_.end() ? nullptr : it->second;
}

std::vector<std::string> AnimatorControllerLibrary::ControllerNames() const {
    std::vector<std::string> out;
    for (const auto& [name, c] : controllers_) out.push_back(name);
    return out;
}

std::vector<std::string> AnimatorControllerLibrary::ClipSetNames() const {
    std::vector<std::string> out;
    for (const auto& [name, c] : clipSets_) out.push_back(name);
    return out;
}

}  // namespace kestrune
