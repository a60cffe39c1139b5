// stages.json -> StageDef list and the skill profile.
#include "content/stage_reader.h"

#include <nlohmann/json.hpp>

#include "content/json_reader.h"

namespace kestrune {

namespace {

// Stops at the first problem and returns false, which may leave out partly filled; ReadStage then
// drops that prop.
bool ReadProp(JsonReader r, PropDef& out) {
    if (!r.OnlyKeys({"shape", "position", "rotation", "size", "color", "emissive"})) return false;
    std::string shape;
    if (!r.String("shape", shape)) return false;
    if (!FindPartShape(shape, out.shape)) return r.Fail("shape", "unknown shape \"" + shape + "\"");
    if (!r.Vec3("position", out.position) || !r.Vec3("rotation", out.rotation, false) || !r.Vec3("size", out.size) ||
        !r.Colour("color", out.color))
        return false;
    // The size becomes the scale of a unit mesh in PartMeshes, where a zero side would flatten the
    // shape and a negative one would mirror it.
    if (out.size.x <= 0 || out.size.y <= 0 || out.size.z <= 0 || out.size.x > 200 || out.size.y > 200 ||
        out.size.z > 200)
        return r.Fail("size", "each side must be above 0 and at most 200");
    // The presence of the key sets the flag, not its colour, so a black emissive still counts as
    // glowing.
    out.glows = r.Has("emissive");
    return r.Colour("emissive", out.emissive, false);
}

// Parses into a local first, so out keeps its old value when the profile is refused. The name
// comes from the caller and is set after parsing, replacing whatever the parser left there.
bool ReadProfile(JsonReader r, const std::string& name, PostProcessProfile& out, std::string& error) {
    PostProcessProfile p;
    if (!PostProcessProfileFromJson(r.node(), r.where() + ": " + r.PathOf(""), p, error)) return false;
    p.name = name;
    out = p;
    return true;
}

// Reads section by section straight into s and returns at the first failure, so s is complete only
// when this returns true.
bool ReadStage(JsonReader r, StageDef& s, std::string& error) {
    if (!r.OnlyKeys(
            {"index", "name", "floor", "backdrop", "sky", "light", "ambient", "fog", "props", "profile", "arena"}))
        return false;
    if (!r.Int("index", s.index, 0, kStageCount - 1) || !r.String("name", s.name)) return false;

    if (!r.Require("floor")) return false;
    JsonReader floor = r.Child("floor");
    if (!floor.OnlyKeys({"color", "stripe", "size"}) || !floor.Colour("color", s.floorColor) ||
        !floor.Colour("stripe", s.floorStripe) || !floor.Require("size"))
        return false;
    // The pair is checked by hand on the raw node. The order matters: array and length come before
    // indexing, and number kinds before get<float>, which throws on other kinds. For example [20,
    // 4] passes, while [19, 4] and [20] are refused.
    const nlohmann::json& size = floor.node()["size"];
    if (!size.is_array() || size.size() != 2 || !size[0].is_number() || !size[1].is_number() ||
        size[0].get<float>() < 20 || size[1].get<float>() < 4 || size[0].get<float>() > 500 ||
        size[1].get<float>() > 500)
        return floor.Fail("size", "expected [width 20 .. 500, depth 4 .. 500]");
    s.floorWidth = size[0].get<float>();
    s.floorDepth = size[1].get<float>();

    if (!r.Require("backdrop")) return false;
    JsonReader back = r.Child("backdrop");
    if (!back.OnlyKeys({"color", "distance", "height"}) || !back.Colour("color", s.backdropColor) ||
        !back.Number("distance", s.backdropDistance, 5, 500) || !back.Number("height", s.backdropHeight, 1, 200))
        return false;

    if (!r.Require("sky")) return false;
    JsonReader sky = r.Child("sky");
    if (!sky.OnlyKeys({"top", "horizon", "bottom"}) || !sky.Colour("top", s.skyTop) ||
        !sky.Colour("horizon", s.skyHorizon) || !sky.Colour("bottom", s.skyBottom))
        return false;

    if (!r.Require("light")) return false;
    JsonReader light = r.Child("light");
    if (!light.OnlyKeys({"direction", "color", "intensity", "shadows", "shadowStrength"}) ||
        !light.Vec3("direction", s.lightDirection) || !light.Colour("color", s.lightColor) ||
        !light.Number("intensity", s.lightIntensity, 0, 8) || !light.Bool("shadows", s.shadows) ||
        !light.Number("shadowStrength", s.shadowStrength, 0, 1))
        return false;
    // A level light such as (1, 0, 0) is refused too, and so is the zero vector, which has no
    // direction.
    if (s.lightDirection.y >= 0) return light.Fail("direction", "the light must shine downwards (y below 0)");

    if (!r.Colour("ambient", s.ambient) || !r.Require("fog")) return false;
    JsonReader fog = r.Child("fog");
    if (!fog.OnlyKeys({"color", "start", "end"}) || !fog.Colour("color", s.fogColor) ||
        !fog.Number("start", s.fogStart, 0, 2000) || !fog.Number("end", s.fogEnd, 0, 2000))
        return false;
    // Linear fog divides by end minus start, so equal distances must be refused as well: 20 and 20
    // fails, 20 and 21 passes.
    if (s.fogEnd <= s.fogStart) return fog.Fail("end", "must be beyond start");

    if (!r.Require("props")) return false;
    JsonReader props = r.Child("props");
    if (!props.ExpectArray()) return false;
    for (size_t i = 0; i < props.Size(); ++i) {
        // A fresh PropDef for each item keeps an omitted rotation or emissive from inheriting the
        // previous prop's value.
        PropDef p;
        if (!ReadProp(props.Item(i), p)) return false;
        s.props.push_back(p);
    }

    if (!r.Require("arena")) return false;
    JsonReader arena = r.Child("arena");
    // The two ranges meet at 0, so left can never lie to the right of right, and x = 0 is within
    // the arena or on its edge.
    if (!arena.OnlyKeys({"left", "right"}) || !arena.Number("left", s.arenaLeft, -100, 0) ||
        !arena.Number("right", s.arenaRight, 0, 100))
        return false;

    if (!r.Require("profile")) return false;
    // The profile is named after the index read above, so stage 3 gets "Stage3".
    return ReadProfile(r.Child("profile"), "Stage" + std::to_string(s.index), s.profile, error);
}

}  // namespace

// Go by the return value: after a failure part way through, stages holds just the entries read
// before it. skillProfile is written last, once the whole list has passed.
bool ReadStages(const nlohmann::json& json, const std::string& file, std::vector<StageDef>& stages,
                PostProcessProfile& skillProfile, std::string& error) {
    JsonReader r(json, file, "", error);
    if (!r.OnlyKeys({"stages", "skillProfile"}) || !r.Require("stages") || !r.Require("skillProfile")) return false;
    JsonReader list = r.Child("stages");
    if (!list.ExpectArray()) return false;
    if (list.Size() != size_t(kStageCount))
        return list.Fail("",
                         "expected " + std::to_string(kStageCount) + " stages, found " + std::to_string(list.Size()));
    stages.clear();
    for (size_t i = 0; i < list.Size(); ++i) {
        StageDef s;
        if (!ReadStage(list.Item(i), s, error)) return false;
        // The index must equal the place in the list, which rules out gaps and duplicates and lets
        // stages[i] be looked up by stage index.
        if (s.index != int(i)) return list.FailItem(i, "index " + std::to_string(s.index) + " out of order");
        stages.push_back(std::move(s));
    }
    return ReadProfile(r.Child("skillProfile"), "Skill", skillProfile, error);
}

}  // namespace kestrune
