// Character and shared fighter files -> CharacterDef / FighterShared.
#include "content/character_reader.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "content/json_reader.h"
#include "platform/reflect.h"

namespace kestrune {

namespace {

// Turns parsed JSON into a CharacterDef or a FighterShared, stopping at the first fault. The two
// public readers at the end walk their document section by section and hand nested objects and
// lists to small helpers that check keys, kinds and ranges. A helper returns false as soon as a
// check fails, with the reason already in the shared error string, so callers only pass the false
// on. Output is filled along the way, so after a failure it may be half written. Names of hair
// styles and outfit pieces are held against the two fixed lists below, which the model section and
// the skins both rely on.
bool ReadPart(JsonReader r, PartDef& out) {
    // Keys are checked before values, so a misspelt optional key such as "rotaton" is refused
    // instead of quietly leaving the rotation at its default.
    if (!r.OnlyKeys({"shape", "position", "rotation", "size", "color"})) return false;
    std::string shape, role;
    if (!r.String("shape", shape)) return false;
    if (!FindPartShape(shape, out.shape)) return r.Fail("shape", "unknown shape \"" + shape + "\"");
    if (!r.Vec3("position", out.position) || !r.Vec3("rotation", out.rotation, false) || !r.Vec3("size", out.size))
        return false;
    // Zero is refused along with negative sides: 1 x 0 x 1 fails, while a side of exactly 50
    // passes.
    if (out.size.x <= 0 || out.size.y <= 0 || out.size.z <= 0 || out.size.x > 50 || out.size.y > 50 || out.size.z > 50)
        return r.Fail("size", "each side must be above 0 and at most 50");
    if (!r.String("color", role)) return false;
    if (!FindPaletteRole(role, out.role)) return r.Fail("color", "unknown palette role \"" + role + "\"");
    return true;
}

// An empty list is accepted here. Callers that need at least one part, such as the weapon of a
// model, test for that themselves, because an offhand may be empty.
bool ReadParts(JsonReader r, std::vector<PartDef>& out) {
    if (!r.ExpectArray()) return false;
    out.clear();
    for (size_t i = 0; i < r.Size(); ++i) {
        PartDef p;
        if (!ReadPart(r.Item(i), p)) return false;
        out.push_back(p);
    }
    return true;
}

// "Attack1" .. "Attack10" -> 1 .. 10.
bool AttackNumber(const std::string& name, int& out) {
    // "Attack" takes six characters, so a length of 7 or 8 leaves one or two digits and n can't
    // grow past 99.
    if (name.rfind("Attack", 0) != 0 || name.size() < 7 || name.size() > 8) return false;
    int n = 0;
    for (size_t i = 6; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        n = n * 10 + (name[i] - '0');
    }
    // Each number has one spelling: "Attack10" gives 10, while "Attack0", "Attack01" and
    // "Attack11" are refused. `out` is written only on success.
    if (n < 1 || n > 10 || (name.size() == 8 && name[6] == '0')) return false;
    out = n;
    return true;
}

// StatusCharacter values: only the component's own template fields, each of its type.
bool ReadStatus(JsonReader r, const TypeInfo& type, std::vector<FieldSetting>& out) {
    if (!r.ExpectObject()) return false;
    for (auto it = r.node().begin(); it != r.node().end(); ++it) {
        const std::string& key = it.key();
        const FieldInfo* f = nullptr;
        // The reflected field list is the only source of valid keys, so a field added to the
        // component is accepted here without a change to this reader.
        for (const FieldInfo& own : type.fields)
            if (own.name == key) f = &own;
        if (!f) return r.Fail(key, "StatusCharacter has no such field");
        // Needs its own refusal because the lookup above would accept it as a field of the
        // component. A value from the file would compete with the one worked out at the start of a
        // fight.
        if (key == "heSo") return r.Fail(key, "set from levelAttack when the fighter starts, not by the template");
        if (f->enumInfo) {
            // n stays -1 when the value is not a string, so a bare 3 gets the same message as an
            // unknown level name. Past the check, n is a valid index into the enum's values.
            int n = -1;
            if (it->is_string()) n = f->enumInfo->Find(it->get<std::string>());
            if (n < 0) return r.Fail(key, "expected one of Level1 .. Level5");
            out.push_back({key, Value::Enum(n, f->enumInfo->values[size_t(n)])});
            continue;
        }
        float v = 0;
        // The limits only keep absurd numbers out. Whether a value suits the character's stars is
        // not judged here.
        if (!r.Number(key, v, -1e9f, 1e9f)) return false;
        out.push_back({key, Value::Float(v)});
    }
    return true;
}

// Fills one list per starting number: "from3" goes to out[3]. All ten keys must be present, and an
// empty list is how a number says it has no follow-up. The numbers inside are only checked to be
// integers; their range is left to a later check.
bool ReadCombos(JsonReader r, std::array<std::vector<int>, 10>& out) {
    if (!r.OnlyKeys({"from0", "from1", "from2", "from3", "from4", "from5", "from6", "from7", "from8", "from9"}))
        return false;
    for (int k = 0; k < 10; ++k) {
        std::string key = "from" + std::to_string(k);
        if (!r.Require(key)) return false;
        JsonReader list = r.Child(key);
        if (!list.ExpectArray()) return false;
        // Cleared so that reading into a used array replaces the old combos instead of adding to
        // them.
        out[size_t(k)].clear();
        for (size_t i = 0; i < list.Size(); ++i) {
            const nlohmann::json& e = list.node()[i];
            // The kind is tested before get, so 3.0 and "3" are both refused with the position of
            // the item in the message.
            if (!e.is_number_integer()) return list.FailItem(i, "expected an action number 1 .. 10");
            // Clamped only so a huge number still reads as "outside 1 .. 10" later.
            out[size_t(k)].push_back(int(std::clamp<long long>(e.get<long long>(), -1000, 1000)));
        }
    }
    return true;
}

// Reads each skin into a fresh SkinDef and appends it only when all of it passed. How many skins a
// character needs is not checked here.
bool ReadSkins(JsonReader r, std::vector<SkinDef>& out) {
    if (!r.ExpectArray()) return false;
    for (size_t i = 0; i < r.Size(); ++i) {
        JsonReader s = r.Item(i);
        SkinDef skin;
        if (!s.OnlyKeys({"name", "palette", "outfit", "hair"}) || !s.String("name", skin.name) ||
            !s.Require("palette") || !s.String("hair", skin.hair, false))
            return false;
        // A skin's hair is optional. An absent or empty string leaves skin.hair empty, and the
        // list is consulted only for a name that was given.
        if (!skin.hair.empty()) {
            const auto& styles = FighterHairStyles();
            if (std::find(styles.begin(), styles.end(), skin.hair) == styles.end())
                return s.Fail("hair", "unknown hair style \"" + skin.hair + "\"");
        }
        if (s.Has("outfit")) {
            JsonReader o = s.Child("outfit");
            if (!o.ExpectArray()) return false;
            const auto& pieces = FighterOutfitPieces();
            for (size_t k = 0; k < o.Size(); ++k) {
                const nlohmann::json& piece = o.Item(k).node();
                if (!piece.is_string()) return o.FailItem(k, "expected the name of an outfit piece");
                const std::string name = piece.get<std::string>();
                if (std::find(pieces.begin(), pieces.end(), name) == pieces.end())
                    return o.FailItem(k, "unknown outfit piece \"" + name + "\"");
                // Pieces are kept in file order and a repeat is refused: ["cape", "belt", "cape"]
                // fails at item 2.
                if (std::find(skin.outfit.begin(), skin.outfit.end(), name) != skin.outfit.end())
                    return o.FailItem(k, "\"" + name + "\" is worn twice");
                skin.outfit.push_back(name);
            }
        }
        JsonReader p = s.Child("palette");
        if (!p.ExpectObject()) return false;
        // Two passes over the palette: this one refuses keys that are no role, the next reads the
        // colour of each role in turn. The role found here serves only as a test, so its value is
        // dropped.
        for (auto it = p.node().begin(); it != p.node().end(); ++it) {
            PaletteRole role;
            if (!FindPaletteRole(it.key(), role)) return p.Fail(it.key(), "unknown palette role");
        }
        // The loop index is both the role and the slot in skin.colors, so the array must have
        // kPaletteRoleCount entries in the order of PaletteRole.
        for (int k = 0; k < kPaletteRoleCount; ++k)
            if (!p.Colour(PaletteRoleName(PaletteRole(k)), skin.colors[size_t(k)])) return false;
        out.push_back(skin);
    }
    return true;
}

// Proportions are held to narrow ranges, and hair and grip to known names, so that a typing error
// shows up when the file is read. The weapon must have a part even for the "fists" grip.
bool ReadModel(JsonReader r, ModelDef& out) {
    if (!r.OnlyKeys({"height", "build", "hair", "pads", "grip", "weapon", "offhand"})) return false;
    if (!r.Number("height", out.height, 0.8f, 1.25f) || !r.Number("build", out.build, 0.7f, 1.5f) ||
        !r.String("hair", out.hair) || !r.Bool("pads", out.pads) || !r.String("grip", out.grip))
        return false;
    bool knownHair = false;
    for (const std::string& h : FighterHairStyles()) knownHair = knownHair || h == out.hair;
    if (!knownHair) return r.Fail("hair", "unknown hair style \"" + out.hair + "\"");
    if (out.grip != "one" && out.grip != "two" && out.grip != "dual" && out.grip != "fists")
        return r.Fail("grip", "expected one of one, two, dual, fists");
    if (!r.Require("weapon") || !ReadParts(r.Child("weapon"), out.weapon)) return false;
    if (out.weapon.empty()) return r.Fail("weapon", "needs at least one part");
    // The offhand is optional whatever the grip is: "dual" without one is not refused here.
    if (r.Has("offhand") && !ReadParts(r.Child("offhand"), out.offhand)) return false;
    return true;
}

// Reads the optional thrown weapon. The attack is stored as a number, "Attack4" as 4, which the
// clip rules later compare with the number of the attack state they are checking.
bool ReadThrow(JsonReader r, ThrowDef& out) {
    if (!r.OnlyKeys({"attack", "anchor", "speedRotate", "speedMove", "typeMovement", "parts", "size"})) return false;
    std::string attack;
    if (!r.String("attack", attack)) return false;
    if (!AttackNumber(attack, out.attack)) return r.Fail("attack", "expected Attack1 .. Attack10");
    if (!r.Int("anchor", out.anchor, 0, 1) || !r.Number("speedRotate", out.speedRotate, -5000, 5000) ||
        !r.Number("speedMove", out.speedMove, 0.5f, 50) || !r.String("typeMovement", out.typeMovement))
        return false;
    if (out.typeMovement != "Type1" && out.typeMovement != "Type2")
        return r.Fail("typeMovement", "expected Type1 or Type2");
    if (!r.Require("parts") || !ReadParts(r.Child("parts"), out.parts)) return false;
    if (out.parts.empty()) return r.Fail("parts", "needs at least one part");
    if (!r.Vec3("size", out.size)) return false;
    // The limit is 3 here against 50 for a single part, since this is the size of the thrown
    // weapon as a whole and not of one of its pieces.
    if (out.size.x <= 0 || out.size.y <= 0 || out.size.z <= 0 || out.size.x > 3 || out.size.y > 3 || out.size.z > 3)
        return r.Fail("size", "each side must be above 0 and at most 3");
    return true;
}

// Reads [forward, up, toward the viewer] through the plain vector reader, so x, y and z here are
// facing terms and not world axes.
bool ReadFacing(JsonReader r, std::string_view key, FacingPoint& out) {
    Vector3 v;
    if (!r.Vec3(key, v)) return false;
    out = {v.x, v.y, v.z};
    return true;
}

// Five ranges, lowest star first, that must rise without touching, so one value can't belong to
// two star ratings. [10, 20] followed by [21, 30] passes; [10, 20] followed by [20, 30] fails at
// item 1.
bool ReadBand(JsonReader r, std::array<Range, 5>& out) {
    if (!r.ExpectArray()) return false;
    if (r.Size() != 5) return r.Fail("", "expected 5 ranges, one per star");
    for (size_t i = 0; i < 5; ++i) {
        const nlohmann::json& e = r.node()[i];
        // Kinds are tested before the two get calls below, which would throw on a string or a
        // null.
        if (!e.is_array() || e.size() != 2 || !e[0].is_number() || !e[1].is_number())
            return r.FailItem(i, "expected [low, high]");
        out[i] = {e[0].get<float>(), e[1].get<float>()};
        if (out[i].lo > out[i].hi) return r.FailItem(i, "low is above high");
        if (i > 0 && out[i].lo <= out[i - 1].hi) return r.FailItem(i, "must start above the range of one star less");
    }
    return true;
}

// The offset is required and the size must be above 0 on every side. Which boxes must be triggers
// is decided by ReadFighterShared, which knows the box by name.
bool ReadBox(JsonReader r, BoxDef& out) {
    Vector3 center;
    if (!r.OnlyKeys({"center", "size", "offset", "trigger"}) || !r.Vec3("center", center, false) ||
        !r.Vec3("size", out.size) || !r.Vec3("offset", out.offset) || !r.Bool("trigger", out.trigger))
        return false;
    if (out.size.x <= 0 || out.size.y <= 0 || out.size.z <= 0) return r.Fail("size", "each side must be above 0");
    return true;
}

// The && chain stops at the first failing read, so the error keeps the first reason.
bool ReadStart(JsonReader r, Vector3& position, float& yaw) {
    return r.OnlyKeys({"position", "yaw"}) && r.Vec3("position", position) && r.Number("yaw", yaw, -360, 360);
}

}  // namespace

// The static list is built on the first call and lives until the program ends, so callers may keep
// the reference. A name added here passes the reader at once, so the code that builds the pieces
// has to know it too.
const std::vector<std::string>& FighterOutfitPieces() {
    static const std::vector<std::string> pieces = {
        "cape", "hood", "helm", "hat",         "headband",  "mask",    "horns",     "scarf", "tabard",  "robe", "skirt",
        "belt", "sash", "coat", "breastplate", "pauldrons", "bracers", "gauntlets", "boots", "greaves", "fur"};
    return pieces;
}

// Serves both the model's hair and the optional hair of a skin. "hood" is also an outfit piece;
// the two lists are checked separately.
const std::vector<std::string>& FighterHairStyles() {
    static const std::vector<std::string> styles = {"short", "long",   "ponytail", "bald",    "beard", "braids",
                                                    "spiky", "mohawk", "hood",     "topknot", "helmet"};
    return styles;
}

// Judges the text alone and never touches the disk. Backslashes are refused so that "/" is the
// only separator to split on, and an embedded null because C file functions would end the path
// there.
bool IsSafeRelativePath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Compares whole segments, so "clips/../x" is refused while "clips/a..b" passes. The last
        // segment has no slash after it, and there `end` is the length of the path.
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

// Expects a fresh CharacterDef: status values and skins are appended, and throwWeapon is left as
// it was when the file has none.
bool ReadCharacter(const nlohmann::json& json, const std::string& file, const TypeInfo& statsType, CharacterDef& out,
                   std::string& error) {
    out.file = file;
    JsonReader top(json, file, "", error);
    if (!top.OnlyKeys({"index", "name", "style", "weapon", "stars", "StatusCharacter", "ListCombo", "fighter", "clips",
                       "skins", "model", "throwWeapon"}))
        return false;
    // Index and name are read first, through a reader that knows only the file, because the second
    // reader below puts both into its messages.
    if (!top.Int("index", out.index, 0, kCharacterCount - 1) || !top.String("name", out.name)) return false;
    // From here on messages name the character too.
    JsonReader r(json, file + ": character " + std::to_string(out.index) + " (" + out.name + ")", "", error);
    if (!r.String("style", out.style) || !r.String("weapon", out.weapon)) return false;

    if (!r.Require("stars")) return false;
    JsonReader stars = r.Child("stars");
    if (!stars.OnlyKeys({"attack", "hp", "defense"}) || !stars.Int("attack", out.starsAttack, 1, 5) ||
        !stars.Int("hp", out.starsHP, 1, 5) || !stars.Int("defense", out.starsDefense, 1, 5))
        return false;

    if (!r.Require("StatusCharacter") || !ReadStatus(r.Child("StatusCharacter"), statsType, out.status)) return false;
    if (!r.Require("ListCombo") || !ReadCombos(r.Child("ListCombo"), out.combos)) return false;

    if (!r.Require("fighter")) return false;
    JsonReader f = r.Child("fighter");
    std::string knockdown;
    if (!f.OnlyKeys({"knockdownAtAttack", "speedRun", "speedWalkBack"}) || !f.String("knockdownAtAttack", knockdown))
        return false;
    // Find gives the position of the name, and the cast below takes it for the enum's value, so
    // the reflected names must stand in the order of the enumerators.
    int kd = ReflectEnum(KnockdownAtAttack{}).Find(knockdown);
    if (kd < 0) return f.Fail("knockdownAtAttack", "expected Attack7 or Attack8");
    out.knockdownAtAttack = KnockdownAtAttack(kd);
    if (!f.Number("speedRun", out.speedRun, 0.5f, 40) || !f.Number("speedWalkBack", out.speedWalkBack, 0.5f, 40))
        return false;

    if (!r.String("clips", out.clipsFile)) return false;
    // Tested before the path is used to open anything, so that a character file can't name a clip
    // set elsewhere on the disk.
    if (!IsSafeRelativePath(out.clipsFile))
        return r.Fail("clips", "must be a path inside the data folder (relative, without \"..\")");

    if (!r.Require("skins") || !ReadSkins(r.Child("skins"), out.skins)) return false;
    if (!r.Require("model") || !ReadModel(r.Child("model"), out.model)) return false;
    if (r.Has("throwWeapon")) {
        // Read into a local first, so out.throwWeapon is set only when the whole section is good.
        ThrowDef t;
        if (!ReadThrow(r.Child("throwWeapon"), t)) return false;
        out.throwWeapon = t;
    }
    return true;
}

// Reads the settings common to all fighters. Each nested object is asked for with Require before
// Child is called on it, and the && chains keep that order.
bool ReadFighterShared(const nlohmann::json& json, const std::string& file, FighterShared& out, std::string& error) {
    JsonReader r(json, file, "", error);
    if (!r.OnlyKeys({"starBands", "body", "boxes", "rootPosition", "anchors", "cinematicCamera", "start"}))
        return false;

    if (!r.Require("starBands")) return false;
    JsonReader bands = r.Child("starBands");
    if (!bands.OnlyKeys({"maxHP", "defense", "attack"}) || !bands.Require("maxHP") ||
        !ReadBand(bands.Child("maxHP"), out.hpBands) || !bands.Require("defense") ||
        !ReadBand(bands.Child("defense"), out.defenseBands) || !bands.Require("attack") ||
        !ReadBand(bands.Child("attack"), out.attackBands))
        return false;

    if (!r.Require("body")) return false;
    JsonReader body = r.Child("body");
    if (!body.OnlyKeys({"mass", "drag", "center", "size"}) || !body.Number("mass", out.mass, 0.1f, 1000) ||
        !body.Number("drag", out.drag, 0, 100) || !body.Vec3("center", out.bodyCenter) ||
        !body.Vec3("size", out.bodySize))
        return false;
    if (out.bodySize.x <= 0 || out.bodySize.y <= 0 || out.bodySize.z <= 0)
        return body.Fail("size", "each side must be above 0");

    if (!r.Require("boxes")) return false;
    JsonReader boxes = r.Child("boxes");
    if (!boxes.OnlyKeys({"BoxAttack", "BoxDamaged", "BoxDefender"}) || !boxes.Require("BoxAttack") ||
        !ReadBox(boxes.Child("BoxAttack"), out.boxAttack) || !boxes.Require("BoxDamaged") ||
        !ReadBox(boxes.Child("BoxDamaged"), out.boxDamaged) || !boxes.Require("BoxDefender") ||
        !ReadBox(boxes.Child("BoxDefender"), out.boxDefender))
        return false;
    // The clip rules and the fighters count on these kinds: the attack box must be solid and the
    // other two triggers. A file that says otherwise is refused, not corrected.
    if (out.boxAttack.trigger) return boxes.Fail("BoxAttack.trigger", "the attack box is solid: false");
    if (!out.boxDamaged.trigger || !out.boxDefender.trigger)
        return boxes.Fail("", "BoxDamaged and BoxDefender are triggers: true");

    if (!r.Vec3("rootPosition", out.rootPosition)) return false;

    if (!r.Require("anchors")) return false;
    JsonReader anchors = r.Child("anchors");
    if (!anchors.OnlyKeys({"PositionSlashVFX1", "PositionSlashVFX2", "PositionHitVFXTrai", "PositionHitVFXPhai",
                           "PositionThrowWeapon1", "PositionThrowWeapon2"}))
        return false;
    // The same names as in the key check above. A name added to only one of the lists is either
    // refused as unknown or never read.
    for (const char* name : {"PositionSlashVFX1", "PositionSlashVFX2", "PositionHitVFXTrai", "PositionHitVFXPhai",
                             "PositionThrowWeapon1", "PositionThrowWeapon2"})
        if (!ReadFacing(anchors, name, out.anchors[name])) return false;

    if (!r.Require("cinematicCamera")) return false;
    JsonReader cam = r.Child("cinematicCamera");
    if (!cam.OnlyKeys({"position", "target", "fieldOfView"}) || !ReadFacing(cam, "position", out.cameraPosition) ||
        !ReadFacing(cam, "target", out.cameraTarget) || !cam.Number("fieldOfView", out.cameraFieldOfView, 10, 120))
        return false;
    // Equal points would leave the camera without a direction to look in. The comparison is exact,
    // so points that differ by a hair still pass.
    if (out.cameraPosition.forward == out.cameraTarget.forward && out.cameraPosition.up == out.cameraTarget.up &&
        out.cameraPosition.toward == out.cameraTarget.toward)
        return cam.Fail("target", "the camera must look at a point away from its position");

    if (!r.Require("start")) return false;
    JsonReader start = r.Child("start");
    if (!start.OnlyKeys({"local", "opponent"}) || !start.Require("local") ||
        !ReadStart(start.Child("local"), out.localStart, out.localYaw) || !start.Require("opponent") ||
        !ReadStart(start.Child("opponent"), out.opponentStart, out.opponentYaw))
        return false;
    return true;
}

}  // namespace kestrune
