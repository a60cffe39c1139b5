// The scenario file interpreter.
#include "platform/internal/scenario_runner.h"

#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/internal/event_system.h"
#include "platform/internal/json_value.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace kestrune {

// ---------------------------------------------------------------- words and values

bool SplitScenarioLine(const std::string& line, std::vector<std::string>& words, std::string& error) {
    // Each word keeps its opening quote or bracket, so ParseScenarioValue can later tell the
    // string "5" from the number 5. The line `set Hud/Label.text "a b" # note` gives three words,
    // the last still in its quotes. A carriage return counts as a blank, so lines with Windows
    // endings split the same way.
    words.clear();
    size_t i = 0, n = line.size();
    while (i < n) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A # opens a comment where a word would start. Inside a bare word, as in a#b, or inside
        // quotes it is ordinary text, so a colour such as "#FF8000" has to be quoted.
        if (c == '#') break;
        std::string w;
        if (c == '"') {
            size_t j = i + 1;
            bool closed = false;
            w += '"';
            while (j < n) {
                // An escape is copied as both of its characters, so \" does not close the string.
                // Decoding is left to the JSON parser in ParseScenarioValue.
                if (line[j] == '\\' && j + 1 < n) {
                    w += line[j];
                    w += line[j + 1];
                    j += 2;
                    continue;
                }
                w += line[j];
                if (line[j] == '"') {
                    closed = true;
                    ++j;
                    break;
                }
                ++j;
            }
            if (!closed) {
                error = "unterminated string";
                return false;
            }
            // Scanning goes on right behind the closing quote, so text that touches it starts a
            // word of its own: "a"b is two words.
            i = j;
        } else if (c == '[') {
            // A list is one word, spaces included, up to the bracket that brings the depth back to
            // 0. In [1, [2, 3]] the depth runs 1, 2, 1, 0. Brackets inside strings do not count,
            // so ["]"] ends at its last character.
            int depth = 0;
            bool inString = false;
            size_t j = i;
            for (; j < n; ++j) {
                char d = line[j];
                w += d;
                if (inString) {
                    if (d == '\\' && j + 1 < n) {
                        w += line[++j];
                        continue;
                    }
                    if (d == '"') inString = false;
                    continue;
                }
                if (d == '"') inString = true;
                else if (d == '[') ++depth;
                else if (d == ']' && --depth == 0) {
                    ++j;
                    break;
                }
            }
            // This also catches a string left open inside the list, since its closing bracket was
            // then taken as text and the depth stayed above 0.
            if (depth != 0) {
                error = "unterminated list";
                return false;
            }
            i = j;
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
        }
        words.push_back(std::move(w));
    }
    return true;
}

// The spelling picks the kind: 7 is an Int, 7.0 and 1e3 are Floats. The whole word must be used up
// and fit, so 12px, 3000000000 and 1e999 return false, and ParseScenarioValue then keeps them as
// strings.
static bool ParseNumber(const std::string& w, Value& out) {
    if (w.empty()) return false;
    char* end = nullptr;
    bool isFloat = w.find_first_of(".eE") != std::string::npos;
    if (!isFloat) {
        long long v = std::strtoll(w.c_str(), &end, 10);
        if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
        out = Value::Int(int(v));
        return true;
    }
    float f = std::strtof(w.c_str(), &end);
    if (*end != '\0' || !std::isfinite(f)) return false;
    out = Value::Float(f);
    return true;
}

// Turns one word into a value by trying the narrowest readings first: the fixed words, then JSON
// for quotes and lists, then numbers. What is left becomes a String, so a bare word such as Idle
// needs no quotes.
bool ParseScenarioValue(const std::string& w, Value& out, std::string& error) {
    if (w == "true" || w == "false") {
        out = Value::Bool(w == "true");
        return true;
    }
    if (w == "null") {
        out = Value{};
        return true;
    }
    if (!w.empty() && (w[0] == '"' || w[0] == '[')) {
        // With exceptions turned off, a parse error comes back as a discarded value, so bad text
        // becomes an ordinary error message instead of a throw.
        auto j = nlohmann::json::parse(w, nullptr, false);
        if (j.is_discarded()) {
            error = "cannot read " + w;
            return false;
        }
        out = ValueFromJson(j);
        return true;
    }
    if (ParseNumber(w, out)) return true;
    if (w.empty()) {
        error = "missing value";
        return false;
    }
    out = Value::String(w);  // an enumeration name
    return true;
}

static bool SameNumber(float a, float b, bool approx) { return approx ? std::fabs(a - b) <= 1e-4f : a == b; }

// The sides are not interchangeable: `a` is the value found in the world and `b` the one written
// in the scenario. A found vector matches a three-item list and a found object matches a name, but
// not the other way round.
static bool Equal(const Value& a, const Value& b, bool approx) {
    // Int and Float are compared by value before any check of kinds, so a field holding 1.0 equals
    // a written 1.
    if (a.IsNumber() && b.IsNumber()) return SameNumber(a.AsFloat(), b.AsFloat(), approx);
    // An enumeration read from a field compares by its name with a word or string.
    if (a.kind == Value::Kind::Int && !a.s.empty() && b.kind == Value::Kind::String) return a.s == b.s;
    // Each axis goes back through Equal as a number, so the list may mix 1 and 1.0, and ~= applies
    // its tolerance per axis. A list of any other length falls through to the kind check and does
    // not match.
    if (a.kind == Value::Kind::Vector3 && b.kind == Value::Kind::List && b.list.size() == 3)
        return Equal(Value::Float(a.v.x), b.list[0], approx) && Equal(Value::Float(a.v.y), b.list[1], approx) &&
               Equal(Value::Float(a.v.z), b.list[2], approx);
    // The wanted text may be the full ToHex form or just its first seven characters, so a scenario
    // can leave out whatever follows them.
    if (a.kind == Value::Kind::Color && b.kind == Value::Kind::String)
        return a.c.ToHex() == b.s || a.c.ToHex().substr(0, 7) == b.s;
    // An object is matched by null or by its name. A reference that is null does not match any
    // name.
    if (a.kind == Value::Kind::Object) {
        if (b.kind == Value::Kind::Null) return a.object == nullptr;
        if (b.kind == Value::Kind::String) return a.object && ObjectName(a.object) == b.s;
        return false;
    }
    if (a.kind == Value::Kind::List && b.kind == Value::Kind::List) {
        if (a.list.size() != b.list.size()) return false;
        for (size_t i = 0; i < a.list.size(); ++i)
            if (!Equal(a.list[i], b.list[i], approx)) return false;
        return true;
    }
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case Value::Kind::Null: return true;
        case Value::Kind::Bool: return a.b == b.b;
        case Value::Kind::String: return a.s == b.s;
        case Value::Kind::Color: return a.c == b.c;
        case Value::Kind::Vector3: return a.v == b.v;
        default: return false;
    }
}

// False has two meanings: the comparison does not hold, or it could not be made. Callers tell them
// apart by `error`, which is set just in the second case, so it must be empty on entry.
bool CompareValues(const Value& found, const std::string& op, const Value& wanted, std::string& error) {
    if (op == "==") return Equal(found, wanted, false);
    // Values of kinds that cannot be matched are unequal, so != holds for them and reports no
    // error.
    if (op == "!=") return !Equal(found, wanted, false);
    if (op == "~=") return Equal(found, wanted, true);
    if (op == "<" || op == "<=" || op == ">" || op == ">=") {
        if (!found.IsNumber() || !wanted.IsNumber()) {
            error = op + " needs numbers";
            return false;
        }
        float a = found.AsFloat(), b = wanted.AsFloat();
        if (op == "<") return a < b;
        if (op == "<=") return a <= b;
        if (op == ">") return a > b;
        return a >= b;
    }
    error = "unknown comparison \"" + op + "\"";
    return false;
}

// ---------------------------------------------------------------- paths

ScenarioRunner::ScenarioRunner(World& world, std::ostream& out) : world_(world), out_(out) {}

// On success exactly one of out.component and out.object is set, and callers rely on that. A bare
// class name takes whatever live component the world finds; NAME/Class picks the one on a named
// object.
bool ScenarioRunner::ResolveTarget(const std::string& target, Resolved& out, std::string& error) {
    // The last slash splits, so an object name may hold slashes itself: Menu/Panel/Button asks for
    // the Button component of "Menu/Panel".
    size_t slash = target.rfind('/');
    if (slash == std::string::npos) {
        out.component = world_.FindComponent(target);
        if (!out.component) {
            error = world_.types.Find(target) ? "no live " + target + " in the world" : "no component class " + target;
            return false;
        }
        return true;
    }
    std::string name = target.substr(0, slash), cls = target.substr(slash + 1);
    GameObject* o = world_.FindIncludingInactive(name);
    if (!o) {
        error = "no object named \"" + name + "\"";
        return false;
    }
    // GameObject is not looked up as a component. It selects the object itself, whose fields come
    // from ObjectField.
    if (cls == "GameObject") {
        out.object = o;
        return true;
    }
    out.component = o->GetComponent(cls);
    if (!out.component) {
        error = "\"" + name + "\" has no " + cls;
        return false;
    }
    return true;
}

// Returns false and leaves `v` alone for a name it does not know, which lets Step try the same
// word as a component class.
static bool ObjectField(GameObject& o, const std::string& field, Value& v) {
    if (field == "activeSelf") v = Value::Bool(o.activeSelf());
    else if (field == "activeInHierarchy") v = Value::Bool(o.activeInHierarchy());
    else if (field == "name") v = Value::String(o.name);
    else if (field == "tag") v = Value::String(o.tag);
    else if (field == "layer") v = Value::Int(o.layer);
    else if (field == "childCount") v = Value::Int(int(o.childCount()));
    else return false;
    return true;
}

// One `.step` of a path: a field of the current component (or game object), with an optional [i].
bool ScenarioRunner::Step(Resolved& at, const std::string& stepText, Value& value, std::string& error) {
    // On return `at` is the place the next step starts from. It is left empty when the value read
    // is plain or null, and that is how Read notices a path that goes on too far.
    std::string step = stepText;
    int index = -1;
    size_t br = step.find('[');
    if (br != std::string::npos) {
        if (step.back() != ']') {
            error = "bad index in \"" + stepText + "\"";
            return false;
        }
        index = std::atoi(step.substr(br + 1).c_str());
        step = step.substr(0, br);
    }
    if (at.object) {
        if (ObjectField(*at.object, step, value)) {
            at = {};
        } else if (Component* c = at.object->GetComponent(step)) {
            // Naming a component moves to it, so Door/GameObject.Hinge.angle reads the angle of
            // the Hinge on Door. The object's own fields were tried first and win over a class of
            // the same name.
            at = {c, nullptr};
            value = Value::ObjectRef(c);
            return true;
        } else {
            error = "\"" + at.object->name + "\" has no field or component \"" + step + "\"";
            return false;
        }
    } else if (at.component) {
        const FieldInfo* f = at.component->Type().FindField(step);
        if (!f) {
            error = at.component->Type().name + " has no field \"" + step + "\"";
            return false;
        }
        value = f->get(*at.component);
        at = {};
    } else {
        error = "\"" + step + "\" follows a value that is not an object";
        return false;
    }
    if (index >= 0) {
        if (value.kind != Value::Kind::List || index >= int(value.list.size())) {
            error = step + "[" + std::to_string(index) + "] is out of range";
            return false;
        }
        // The item is copied out first because it lives inside value.list, which the assignment to
        // `value` replaces.
        Value item = value.list[size_t(index)];
        value = item;
    }
    // A reference to a component or game object becomes the new position, so a path can walk from
    // one object to the next through their fields.
    if (value.kind == Value::Kind::Object && value.object) {
        if (auto* c = dynamic_cast<Component*>(value.object)) at = {c, nullptr};
        else if (auto* g = dynamic_cast<GameObject*>(value.object)) at = {nullptr, g};
    }
    return true;
}

// Hud/Menu.items[0].x becomes Hud/Menu, items[0] and x; dots between brackets do not split. Even
// an empty path gives one part, so Read can use parts[0] unchecked.
static std::vector<std::string> SplitDots(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    int depth = 0;
    for (char c : path) {
        if (c == '[') ++depth;
        if (c == ']') --depth;
        if (c == '.' && depth == 0) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

// The axis a `.x`, `.y` or `.z` step names, or -1.
static int AxisOf(const std::string& step) {
    if (step == "x") return 0;
    if (step == "y") return 1;
    if (step == "z") return 2;
    return -1;
}

// Returns a reference so that Read can take the axis from it and Write can assign through it.
// `axis` must come from AxisOf and not be -1.
static float& AxisOfVector(Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Resolves the first part as a target, then applies Step to each further part. A path that is just
// a target yields a reference to that component or object, which Write uses to find the owner of a
// field.
bool ScenarioRunner::Read(const std::string& path, Value& out, std::string& error) {
    std::vector<std::string> parts = SplitDots(path);
    Resolved at;
    if (!ResolveTarget(parts[0], at, error)) return false;
    out = at.component ? Value::ObjectRef(at.component) : Value::ObjectRef(at.object);
    for (size_t i = 1; i < parts.size(); ++i) {
        int axis = AxisOf(parts[i]);
        // An axis has to be the last part, since a number has no fields to go on to. On anything
        // but a vector, x, y and z are ordinary field names and go to Step.
        if (out.kind == Value::Kind::Vector3 && axis >= 0 && i + 1 == parts.size()) {
            out = Value::Float(AxisOfVector(out.v, axis));
            return true;
        }
        if (at.component == nullptr && at.object == nullptr) {
            error = "\"" + parts[i] + "\": " + parts[i - 1] + " is null or not an object";
            return false;
        }
        if (!Step(at, parts[i], out, error)) return false;
    }
    return true;
}

bool ScenarioRunner::Write(const std::string& path, const Value& value, std::string& error) {
    std::vector<std::string> parts = SplitDots(path);
    if (parts.size() < 2) {
        error = "set needs TARGET.field";
        return false;
    }
    // All but the last part is read as the owner, and the last part is then set on it. For
    // Door/Hinge.angle the owner is Door/Hinge and the field is angle.
    std::string last = parts.back();
    parts.pop_back();
    std::string ownerPath;
    for (size_t i = 0; i < parts.size(); ++i) ownerPath += (i ? "." : "") + parts[i];
    Value owner;
    if (!Read(ownerPath, owner, error)) return false;
    // A vector's component: read the whole vector, change one axis, write the vector back.
    if (int axis = AxisOf(last); axis >= 0 && owner.kind == Value::Kind::Vector3 && parts.size() >= 2) {
        if (!value.IsNumber()) {
            error = path + " takes a number";
            return false;
        }
        AxisOfVector(owner.v, axis) = value.AsFloat();
        // Setting Door/Transform.position.y to 2 reads the vector at Door/Transform.position,
        // changes y in the copy, then calls Write for position with the whole vector. The copy is
        // not tied to the field, so without this second write nothing would change.
        return Write(ownerPath, owner, error);
    }
    if (owner.kind != Value::Kind::Object || !owner.object) {
        error = ownerPath + " is not an object";
        return false;
    }
    // A game object takes three fields here, each with its exact kind: a tag of 5 is refused as an
    // Int, while "5" is accepted. Activity goes through SetActive rather than a plain assignment.
    if (auto* g = dynamic_cast<GameObject*>(owner.object)) {
        if (last == "activeSelf" && value.kind == Value::Kind::Bool) {
            g->SetActive(value.b);
            return true;
        }
        if (last == "layer" && value.kind == Value::Kind::Int) {
            g->layer = value.i;
            return true;
        }
        if (last == "tag" && value.kind == Value::Kind::String) {
            g->tag = value.s;
            return true;
        }
        error = "cannot set GameObject." + last;
        return false;
    }
    auto* c = dynamic_cast<Component*>(owner.object);
    // The last part is looked up as written, without the [i] handling that Step gives to reads.
    const FieldInfo* f = c ? c->Type().FindField(last) : nullptr;
    if (!f) {
        error = (c ? c->Type().name : std::string("object")) + " has no field \"" + last + "\"";
        return false;
    }
    std::string why;
    // The field's own setter decides whether the value's kind fits. The world is passed along, and
    // its refusal comes back in `why`.
    if (!f->set(*c, value, world_, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- commands

void ScenarioRunner::StepFrames(int n) {
    // Zero or a negative count runs nothing. Queued input waits until a command steps a frame.
    for (int i = 0; i < n; ++i) {
        if (beforeFrame) beforeFrame(world_);
        world_.Step(kFrameTime);
        // Releases are queued after the step, so a tapped key goes down in one frame and comes up
        // in the next. Clearing the list keeps later frames from releasing it again.
        for (int k : pendingKeyUps_) world_.input.QueueKey(KeyCode(k), false);
        pendingKeyUps_.clear();
        if (afterFrame) afterFrame(world_);
    }
}

// A comparison that fails is a result, not an error: it is printed and counted here, expectFailed_
// is set, and the method still returns true. Returning false would make RunText report and count
// the same line twice.
bool ScenarioRunner::Expect(const Words& w, std::string& error) {
    Value found, wanted;
    std::string op, shown;
    if (w[1] == "scene") {
        if (w.size() != 4 || w[2] != "==") {
            error = "usage: expect scene == NAME";
            return false;
        }
        found = Value::String(world_.activeSceneName());
        if (!ParseScenarioValue(w[3], wanted, error)) return false;
        op = "==";
        shown = "scene";
    } else if (w[1] == "pref") {
        // RunLine lets through two to six words because the three forms differ in length, so each
        // branch checks its own count before it reads further words. This form needs six, as in
        // `expect pref int Score >= 10`.
        if (w.size() != 6) {
            error = "usage: expect pref int|float|string KEY OP VALUE";
            return false;
        }
        Value key;
        if (!ParseScenarioValue(w[3], key, error)) return false;
        const std::string& k = key.s;
        if (w[2] == "int") found = Value::Int(world_.prefs.GetInt(k));
        else if (w[2] == "float") found = Value::Float(world_.prefs.GetFloat(k));
        else if (w[2] == "string") found = Value::String(world_.prefs.GetString(k));
        else {
            error = "pref kind must be int, float or string";
            return false;
        }
        op = w[4];
        if (!ParseScenarioValue(w[5], wanted, error)) return false;
        shown = "pref " + k;
    } else {
        if (w.size() != 4) {
            error = "usage: expect PATH OP VALUE";
            return false;
        }
        if (!Read(w[1], found, error)) return false;
        op = w[2];
        if (!ParseScenarioValue(w[3], wanted, error)) return false;
        shown = w[1];
    }
    std::string why;
    bool ok = CompareValues(found, op, wanted, why);
    // Must come before the result is counted, because CompareValues also returns false when it
    // could not compare at all.
    if (!why.empty()) {
        error = why;
        return false;
    }
    if (ok) {
        ++passed_;
    } else {
        ++failed_;
        expectFailed_ = true;
        out_ << source_ << ":" << line_ << ": expected " << shown << " " << op << " " << ToText(wanted) << ", found "
             << ToText(found) << "\n";
    }
    return true;
}

// Steps frames until the condition holds, at most SECONDS of them. A path that does not resolve
// yet (a controller of a scene still to load) is waited for like a value that does not match.
bool ScenarioRunner::Until(const Words& w, std::string& error) {
    const double limit = std::strtod(w[1].c_str(), nullptr);
    // Written as a negation so that NaN is refused along with zero, negative limits and words that
    // are no number.
    if (!(limit > 0)) {
        error = "until takes a time limit in seconds, not \"" + w[1] + "\"";
        return false;
    }
    Value wanted;
    if (!ParseScenarioValue(w[4], wanted, error)) return false;
    // If kFrameTime were 0.02, a limit of 0.5 would give 25 frames, and the loop below would check
    // 26 times: once before the first frame and once after each.
    const int frames = int(std::lround(limit / kFrameTime));
    std::string last;
    for (int i = 0;; ++i) {
        Value found;
        std::string why;
        // The scene name can be read at any time, so that branch yields true through the comma; a
        // path may fail to resolve and leaves its reason in `why`.
        const bool read =
            w[2] == "scene" ? (found = Value::String(world_.activeSceneName()), true) : Read(w[2], found, why);
        if (read) {
            std::string compared;
            if (CompareValues(found, w[3], wanted, compared)) return true;
            // An unknown operator, or < on something that is not a number, ends the wait at once
            // instead of running out the time limit.
            if (!compared.empty()) {
                error = compared;
                return false;
            }
            last = ToText(found);
        } else {
            last = why;
        }
        // Tested after the comparison, so the state left by the last frame still counts.
        if (i >= frames) break;
        StepFrames(1);
    }
    error = "until: " + w[2] + " " + w[3] + " " + w[4] + " did not hold within " + w[1] + " s (last: " + last + ")";
    return false;
}

static bool ParseKeyValue(const std::string& kind, const std::string& word, Value& out, std::string& error) {
    if (!ParseScenarioValue(word, out, error)) return false;
    if (kind == "int" && out.kind == Value::Kind::Int) return true;
    // A whole number is accepted for a float and converted, because SetPref reads v.f: `prefs
    // float Volume 1` stores 1.0. A string gets no such help, so `prefs string Code 12` fails and
    // needs "12".
    if (kind == "float" && out.IsNumber()) return out = Value::Float(out.AsFloat()), true;
    if (kind == "string" && out.kind == Value::Kind::String) return true;
    error = word + " is not a " + kind;
    return false;
}

bool ScenarioRunner::Seed(const Words& w, std::string&) {
    // Parsed apart from ParseScenarioValue, whose integers end at 32 bits, so larger seeds can be
    // written.
    world_.random.Seed(std::strtoull(w[1].c_str(), nullptr, 10));
    return true;
}

bool ScenarioRunner::SetPref(const Words& w, std::string& error) {
    Value key, v;
    // ParseKeyValue refuses a kind other than int, float or string, so the last branch below can
    // take string for granted.
    if (!ParseScenarioValue(w[2], key, error) || !ParseKeyValue(w[1], w[3], v, error)) return false;
    if (w[1] == "int") world_.prefs.SetInt(key.s, v.i);
    else if (w[1] == "float") world_.prefs.SetFloat(key.s, v.f);
    else world_.prefs.SetString(key.s, v.s);
    return true;
}

bool ScenarioRunner::LoadScene(const Words& w, std::string& error) {
    Value name;
    if (!ParseScenarioValue(w[1], name, error)) return false;
    if (!world_.scenes.Find(name.s)) {
        error = "no scene named \"" + name.s + "\"";
        return false;
    }
    world_.LoadSceneNow(name.s);
    // One frame runs at once, so the next line of the scenario sees the scene after its first
    // step.
    StepFrames(1);
    return true;
}

bool ScenarioRunner::Frames(const Words& w, std::string&) {
    StepFrames(std::max(0, std::atoi(w[1].c_str())));
    return true;
}

bool ScenarioRunner::Seconds(const Words& w, std::string&) {
    double s = std::strtod(w[1].c_str(), nullptr);
    // Time is rounded to whole frames of kFrameTime. The time scale plays no part in the count, so
    // `seconds 2` runs equally many frames at any scale.
    StepFrames(int(std::lround(s / kFrameTime)));
    return true;
}

bool ScenarioRunner::TimeScale(const Words& w, std::string&) {
    // Negative scales are raised to 0.
    world_.time.timeScale = std::max(0.0f, std::strtof(w[1].c_str(), nullptr));
    return true;
}

bool ScenarioRunner::Key(const Words& w, std::string& error) {
    KeyCode k = KeyFromName(w[2]);
    if (k == KeyCode::None) {
        error = "unknown key \"" + w[2] + "\"";
        return false;
    }
    if (w[1] == "down") world_.input.QueueKey(k, true);
    else if (w[1] == "up") world_.input.QueueKey(k, false);
    else if (w[1] == "tap") {
        // The release is not queued here but left to StepFrames, which sends it after the next
        // frame. A key sent with down stays down until the scenario sends up.
        world_.input.QueueKey(k, true);
        pendingKeyUps_.push_back(int(k));
    } else {
        error = "key takes down, up or tap";
        return false;
    }
    return true;
}

bool ScenarioRunner::Click(const Words& w, std::string& error) {
    Value name;
    if (!ParseScenarioValue(w[1], name, error)) return false;
    // Inactive objects are found too, so it is the event system that accepts or refuses the click
    // and explains why.
    GameObject* o = world_.FindIncludingInactive(name.s);
    if (!o) {
        error = "no object named \"" + name.s + "\"";
        return false;
    }
    return world_.events().Click(*o, error);
}

bool ScenarioRunner::Pointer(const Words& w, std::string& error) {
    // Checked first so that the last line can treat anything but down as up.
    if (w[1] != "down" && w[1] != "up") {
        error = "pointer takes down or up";
        return false;
    }
    Value name;
    if (!ParseScenarioValue(w[2], name, error)) return false;
    GameObject* o = world_.FindIncludingInactive(name.s);
    if (!o) {
        error = "no object named \"" + name.s + "\"";
        return false;
    }
    return w[1] == "down" ? world_.events().PointerDown(*o, 0, error) : world_.events().PointerUp(*o, 0, error);
}

bool ScenarioRunner::Call(const Words& w, std::string& error) {
    // Stays a null value when the line gives no argument, and the operation receives it as such.
    Value arg;
    if (w.size() == 4 && !ParseScenarioValue(w[3], arg, error)) return false;
    Resolved at;
    if (!ResolveTarget(w[1], at, error)) return false;
    if (at.object) {
        // A target ending in /GameObject offers the operation to the object's behaviours, and 0
        // means that none took it. A component target calls the operation of that one component.
        if (world_.CallOperation(*at.object, w[2], arg) == 0) {
            error = "no behaviour of \"" + at.object->name + "\" has an operation " + w[2];
            return false;
        }
        return true;
    }
    const OperationInfo* op = at.component->Type().FindOperation(w[2]);
    if (!op) {
        error = at.component->Type().name + " has no operation " + w[2];
        return false;
    }
    op->call(*at.component, arg);
    return true;
}

bool ScenarioRunner::Set(const Words& w, std::string& error) {
    Value v;
    // The word's form settles the kind before the field is known; whether it suits the field is
    // decided in Write.
    if (!ParseScenarioValue(w[2], v, error)) return false;
    return Write(w[1], v, error);
}

bool ScenarioRunner::Dump(const Words& w, std::string& error) {
    Value v;
    if (!Read(w[1], v, error)) return false;
    nlohmann::json j;
    auto* c = v.kind == Value::Kind::Object ? dynamic_cast<Component*>(v.object) : nullptr;
    if (c) {
        j = nlohmann::json::object();
        // Walks from the component's own type up through its bases, so inherited fields are
        // included. The JSON object sorts its keys, so the output follows the names and not the
        // order of declaration.
        for (const TypeInfo* t = &c->Type(); t; t = t->base)
            for (const FieldInfo& f : t->fields) j[f.name] = ValueToJson(f.get(*c));
    } else {
        j = ValueToJson(v);
    }
    out_ << w[1] << " = " << j.dump() << "\n";
    return true;
}

bool ScenarioRunner::Screenshot(const Words& w, std::string& error) {
    Value p;
    if (!ParseScenarioValue(w[1], p, error)) return false;
    // The callback is set from outside the runner, and without one the command fails rather than
    // passing silently.
    if (!screenshot) {
        error = "screenshot needs --window";
        return false;
    }
    return screenshot(p.s, error);
}

// The two numbers are the least and most words on a line, the command's own name included. RunLine
// enforces them, so handlers index `w` up to the minimum unchecked; a new entry must keep its
// minimum in step with what its handler reads.
const ScenarioRunner::Command ScenarioRunner::kCommands[] = {
    {"seed", "seed N", 2, 2, &ScenarioRunner::Seed},
    {"prefs", "prefs int|float|string KEY VALUE", 4, 4, &ScenarioRunner::SetPref},
    {"scene", "scene NAME", 2, 2, &ScenarioRunner::LoadScene},
    {"frames", "frames N", 2, 2, &ScenarioRunner::Frames},
    {"seconds", "seconds S", 2, 2, &ScenarioRunner::Seconds},
    {"timescale", "timescale X", 2, 2, &ScenarioRunner::TimeScale},
    {"key", "key down|up|tap K", 3, 3, &ScenarioRunner::Key},
    {"click", "click NAME", 2, 2, &ScenarioRunner::Click},
    {"pointer", "pointer down|up NAME", 3, 3, &ScenarioRunner::Pointer},
    {"call", "call TARGET OPERATION [ARG]", 3, 4, &ScenarioRunner::Call},
    {"set", "set PATH VALUE", 3, 3, &ScenarioRunner::Set},
    {"expect", "expect PATH OP VALUE", 2, 6, &ScenarioRunner::Expect},
    {"dump", "dump PATH", 2, 2, &ScenarioRunner::Dump},
    {"screenshot", "screenshot PATH", 2, 2, &ScenarioRunner::Screenshot},
    {"until", "until SECONDS PATH|scene OP VALUE", 5, 5, &ScenarioRunner::Until},
};

// `w` must hold at least one word; RunText skips blank lines before calling. Built-in commands are
// tried first, so an extension cannot replace one of them.
bool ScenarioRunner::RunLine(const Words& w, std::string& error) {
    for (const Command& command : kCommands) {
        if (w[0] != command.name) continue;
        if (w.size() < command.minWords || w.size() > command.maxWords) {
            error = std::string("usage: ") + command.usage;
            return false;
        }
        return (this->*command.run)(w, error);
    }
    // Extensions get no word count check and must test w.size() themselves. If a name was added
    // twice, the first one runs.
    for (const auto& [name, run] : extensions_)
        if (w[0] == name) return run(w, error);
    error = "unknown command \"" + w[0] + "\"";
    return false;
}

void ScenarioRunner::AddCommand(const std::string& name, Extension run) {
    extensions_.emplace_back(name, std::move(run));
}

bool ScenarioRunner::RunText(const std::string& text, const std::string& sourceName) {
    // Clicks and calls between frames reach controllers that look up their World's instances.
    World::Scope scope(world_);
    // Expect puts source_ and line_ in its messages, so both are set before any line runs. The
    // passed and failed counts are not reset here and add up over several runs.
    source_ = sourceName;
    line_ = 0;
    std::istringstream in(text);
    std::string line;
    bool ok = true;
    while (std::getline(in, line)) {
        ++line_;
        std::vector<std::string> words;
        std::string error;
        if (!SplitScenarioLine(line, words, error)) {
            out_ << source_ << ":" << line_ << ": " << error << "\n";
            ++failed_;
            ok = false;
            // A bad line does not stop the run: the remaining lines are still carried out, and the
            // result is false at the end.
            continue;
        }
        if (words.empty()) continue;
        // Cleared for each line, so the test after RunLine sees just this line's outcome.
        expectFailed_ = false;
        bool done = RunLine(words, error);
        if (!done) {
            // A line that cannot be carried out counts as a failure, so a typo never passes.
            out_ << source_ << ":" << line_ << ": " << error << "\n";
            ++failed_;
            ok = false;
        }
        // Expect has already printed and counted the mismatch, so only the return value changes
        // here.
        if (expectFailed_) ok = false;
    }
    return ok;
}

bool ScenarioRunner::RunFile(const std::string& path) {
    std::ifstream f(path);
    if (!f) {
        out_ << path << ": cannot open the file\n";
        // Counted as a failure so that a missing scenario shows in the totals as well as in the
        // return value.
        ++failed_;
        return false;
    }
    std::stringstream ss;
    // The whole file is read before the first command runs, and the path serves as the source name
    // in messages. An empty file has no lines to fail and returns true.
    ss << f.rdbuf();
    return RunText(ss.str(), path);
}

}  // namespace kestrune
