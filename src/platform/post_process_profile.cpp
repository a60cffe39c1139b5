// Post-processing profiles from and to JSON, and profiles as reflected fields (by name).
#include "platform/post_process_profile.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/graphics.h"
#include "platform/world.h"

namespace kestrune {

namespace {

using nlohmann::json;

// Reads the keys of one JSON object, each at most once, and reports the first fault.
class Reader {
public:
    // Keeps a reference to the JSON object, not a copy, so that object must outlive the Reader.
    // The `where` text is the path put in front of each message, such as "profile.bloom" giving
    // "profile.bloom.intensity: expected a number".
    Reader(const json& object, std::string where) : object_(object), where_(std::move(where)) {}

    // Comes before any read: NoOthers asks its iterators for key(), which the JSON library only
    // permits on objects.
    bool Check(std::string& error) const {
        // The comma operator stores the message first and then yields false, so the fault is set
        // and returned in one statement. The other readers do the same.
        if (!object_.is_object()) return error = where_ + ": expected an object", false;
        return true;
    }
    // An absent key counts as success and leaves `out` as it was, which is how defaults survive. A
    // key that is present but null is a fault, since null is not a boolean. Number and Colour
    // follow the same rule.
    bool Bool(const char* key, bool& out, std::string& error) {
        auto it = Find(key);
        if (!it) return true;
        if (!it->is_boolean()) return error = where_ + "." + key + ": expected true or false", false;
        out = it->get<bool>();
        return true;
    }
    bool Number(const char* key, float& out, std::string& error) {
        auto it = Find(key);
        if (!it) return true;
        // Integers pass as well as fractions, so 1 and 1.0 both read as 1. No range is checked
        // here.
        if (!it->is_number()) return error = where_ + "." + key + ": expected a number", false;
        out = it->get<float>();
        return true;
    }
    bool Colour(const char* key, Color& out, std::string& error) {
        auto it = Find(key);
        if (!it) return true;
        if (it->is_string() && Color::FromHex(it->get<std::string>(), out)) return true;
        if (it->is_array() && (it->size() == 3 || it->size() == 4)) {
            // Alpha starts at 1, so a three-element array gives an opaque colour: [0.2, 0.4, 0.6]
            // becomes (0.2, 0.4, 0.6, 1).
            float c[4] = {1, 1, 1, 1};
            for (size_t k = 0; k < it->size(); ++k) {
                if (!(*it)[k].is_number()) break;
                c[k] = (*it)[k].get<float>();
                // The colour is stored only once the last element has proved to be a number. With
                // [1, "x", 0] the loop breaks at k = 1 and falls through to the error, leaving
                // `out` untouched by the array.
                if (k + 1 == it->size()) {
                    out = {c[0], c[1], c[2], c[3]};
                    return true;
                }
            }
        }
        return error = where_ + "." + key + ": expected \"#rrggbb\" or [r, g, b(, a)]", false;
    }
    // Returns the raw value without checking its type, and marks the key as read. The caller
    // checks the type.
    const json* Object(const char* key) { return Find(key); }
    // Every key of the object was read: anything else is a typo worth reporting.
    bool NoOthers(std::string& error) const {
        // Call this after all the reads, because a key not yet asked for would be reported as
        // unknown.
        for (auto it = object_.begin(); it != object_.end(); ++it)
            if (std::find(seen_.begin(), seen_.end(), it.key()) == seen_.end())
                return error = where_ + ": unknown key \"" + it.key() + "\"", false;
        return true;
    }
    const std::string& where() const { return where_; }

private:
    const json* Find(const char* key) {
        // Recorded even when the key is absent: seen_ lists the keys the format knows, not those
        // the object holds.
        seen_.emplace_back(key);
        auto it = object_.find(key);
        // Null means the key is missing; a JSON null comes back as a pointer to a null value. The
        // pointer refers into the caller's document.
        return it == object_.end() ? nullptr : &*it;
    }
    const json& object_;
    std::string where_;
    std::vector<std::string> seen_;
};

json ColourJson(Color c) { return json::array({c.r, c.g, c.b, c.a}); }

}  // namespace

bool PostProcessProfileFromJson(const json& j, const std::string& where, PostProcessProfile& out, std::string& error) {
    // Works on a copy that starts from the caller's values. JSON holding only bloom.threshold
    // therefore changes that one number and keeps the rest, and a fault halfway leaves `out`
    // unchanged.
    PostProcessProfile p = out;
    Reader top(j, where);
    if (!top.Check(error)) return false;
    if (const json* name = top.Object("name")) {
        if (!name->is_string()) return error = where + ".name: expected a string", false;
        p.name = name->get<std::string>();
    }
    // Reads one nested section with its own Reader; a missing section succeeds and keeps its
    // settings. Unknown keys are looked for only after `read` succeeds, as a failed read stops
    // early and leaves later keys unmarked.
    auto effect = [&](const char* key, auto&& read) {
        const json* e = top.Object(key);
        if (!e) return true;
        Reader r(*e, where + "." + key);
        return r.Check(error) && read(r) && r.NoOthers(error);
    };
    // The && chain stops at the first fault, so `error` keeps that message. The top-level NoOthers
    // comes last, when "name" and all five sections have been asked for.
    bool ok = effect("ambientOcclusion",
                     [&](Reader& r) {
                         auto& s = p.ambientOcclusion;
                         return r.Bool("active", s.active, error) && r.Number("intensity", s.intensity, error) &&
                                r.Number("radius", s.radius, error);
                     }) &&
              effect("bloom",
                     [&](Reader& r) {
                         auto& s = p.bloom;
                         return r.Bool("active", s.active, error) && r.Number("threshold", s.threshold, error) &&
                                r.Number("intensity", s.intensity, error) && r.Number("softKnee", s.softKnee, error) &&
                                r.Colour("tint", s.tint, error);
                     }) &&
              effect("vignette",
                     [&](Reader& r) {
                         auto& s = p.vignette;
                         return r.Bool("active", s.active, error) && r.Number("intensity", s.intensity, error) &&
                                r.Number("smoothness", s.smoothness, error) && r.Colour("color", s.color, error);
                     }) &&
              effect("colorGrading",
                     [&](Reader& r) {
                         auto& s = p.colorGrading;
                         return r.Bool("active", s.active, error) && r.Number("contrast", s.contrast, error) &&
                                r.Number("saturation", s.saturation, error) && r.Colour("lift", s.lift, error) &&
                                r.Colour("gamma", s.gamma, error) && r.Colour("gain", s.gain, error) &&
                                r.Colour("tint", s.tint, error);
                     }) &&
              effect("depthOfField",
                     [&](Reader& r) {
                         auto& s = p.depthOfField;
                         return r.Bool("active", s.active, error) &&
                                r.Number("focusDistance", s.focusDistance, error) &&
                                r.Number("aperture", s.aperture, error) && r.Number("maxBlur", s.maxBlur, error);
                     }) &&
              top.NoOthers(error);
    if (!ok) return false;
    out = std::move(p);
    return true;
}

// Writes every setting, defaults included. The key spellings must match those in
// PostProcessProfileFromJson, which rejects unknown ones, so a new setting has to be added to both
// functions.
json PostProcessProfileToJson(const PostProcessProfile& p) {
    const auto& ao = p.ambientOcclusion;
    const auto& bl = p.bloom;
    const auto& vg = p.vignette;
    const auto& cg = p.colorGrading;
    const auto& df = p.depthOfField;
    // The JSON library turns a braced list into an object when each element is a pair starting
    // with a string; otherwise it becomes an array.
    return json{
        {"name", p.name},
        {"ambientOcclusion", {{"active", ao.active}, {"intensity", ao.intensity}, {"radius", ao.radius}}},
        {"bloom",
         {{"active", bl.active},
          {"threshold", bl.threshold},
          {"intensity", bl.intensity},
          {"softKnee", bl.softKnee},
          {"tint", ColourJson(bl.tint)}}},
        {"vignette",
         {{"active", vg.active},
          {"intensity", vg.intensity},
          {"smoothness", vg.smoothness},
          {"color", ColourJson(vg.color)}}},
        {"colorGrading",
         {{"active", cg.active},
          {"contrast", cg.contrast},
          {"saturation", cg.saturation},
          {"lift", ColourJson(cg.lift)},
          {"gamma", ColourJson(cg.gamma)},
          {"gain", ColourJson(cg.gain)},
          {"tint", ColourJson(cg.tint)}}},
        {"depthOfField",
         {{"active", df.active},
          {"focusDistance", df.focusDistance},
          {"aperture", df.aperture},
          {"maxBlur", df.maxBlur}}},
    };
}

// Only the name is kept, not the settings, so reading it back relies on the World's graphics
// having a profile of that name.
Value ProfileToValue(const PostProcessProfilePtr& profile) { return profile ? Value::String(profile->name) : Value{}; }

bool ProfileFromValue(const Value& v, PostProcessProfilePtr& out, World& world, std::string& error) {
    // Null and an empty name both clear the field and count as success.
    if (v.kind == Value::Kind::Null || (v.kind == Value::Kind::String && v.s.empty())) {
        out = nullptr;
        return true;
    }
    if (v.kind != Value::Kind::String) return error = "expected a profile name", false;
    // Looked up into a local first, so an unknown name leaves the field's present profile in
    // place.
    PostProcessProfilePtr found = world.graphics().FindProfile(v.s);
    if (!found) return error = "no post-processing profile named \"" + v.s + "\"", false;
    out = std::move(found);
    return true;
}

}  // namespace kestrune
