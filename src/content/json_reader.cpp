// Typed, path-tracked reads of content JSON, and reading files.
#include "content/json_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace kestrune {

namespace {

// Each typed read finds its key, checks the kind, then the range or content, and writes `out`
// last, so a failed read leaves the caller's value alone. Faults go through Fail or FailItem,
// which put place, path and reason into one error string, shared with the readers made by Child
// and Item, and return false so that a caller can stop there; a later fault would overwrite the
// message. A reader owns neither its node nor the error string, so both must outlive it. The
// functions at the end load the document that readers walk.
std::string NumberText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

bool NumberFrom(const nlohmann::json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    // A NaN would pass the range test in Number, since both of its comparisons would be false, so
    // non-finite values are refused here.
    if (!std::isfinite(d)) return false;
    out = float(d);
    return true;
}

}  // namespace

JsonReader::JsonReader(const nlohmann::json& node, std::string where, std::string path, std::string& error)
    : node_(&node), where_(std::move(where)), path_(std::move(path)), error_(&error) {}

std::string JsonReader::PathOf(std::string_view key) const {
    if (key.empty()) return path_;
    // The dot goes in only below the root: "hair" at the root stays "hair", while under
    // "skins[2].palette" it becomes "skins[2].palette.hair".
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

std::string JsonReader::PathOf(size_t index) const { return path_ + "[" + std::to_string(index) + "]"; }

bool JsonReader::Fail(std::string_view key, const std::string& what) {
    std::string path = PathOf(key);
    *error_ = where_ + ": " + (path.empty() ? what : path + ": " + what);
    return false;
}

bool JsonReader::FailItem(size_t index, const std::string& what) {
    *error_ = where_ + ": " + PathOf(index) + ": " + what;
    return false;
}

bool JsonReader::ExpectObject() { return node_->is_object() || Fail("", "expected a JSON object"); }

bool JsonReader::ExpectArray() { return node_->is_array() || Fail("", "expected a list"); }

bool JsonReader::OnlyKeys(std::initializer_list<std::string_view> allowed) {
    if (!ExpectObject()) return false;
    // Stops at the first unknown key, so one call reports one key even when several are wrong.
    for (auto it = node_->begin(); it != node_->end(); ++it) {
        bool known = false;
        for (std::string_view a : allowed) known = known || it.key() == a;
        if (!known) return Fail(it.key(), "unknown key");
    }
    return true;
}

bool JsonReader::Has(std::string_view key) const { return node_->is_object() && node_->contains(key); }

size_t JsonReader::Size() const { return node_->is_array() || node_->is_object() ? node_->size() : 0; }

JsonReader JsonReader::Child(std::string_view key) const {
    // at() throws on a missing key instead of setting the error, which is why the key has to be
    // checked first.
    return JsonReader(node_->at(std::string(key)), where_, PathOf(key), *error_);
}

JsonReader JsonReader::Item(size_t index) const { return JsonReader(node_->at(index), where_, PathOf(index), *error_); }

bool JsonReader::Require(std::string_view key) {
    if (!ExpectObject()) return false;
    return Has(key) || Fail(key, "missing");
}

bool JsonReader::Number(std::string_view key, float& out, float lo, float hi, bool required) {
    // Has is also false when the node is no object, so an optional read ends in ExpectObject: a
    // missing key in an object succeeds, but a list or a string in the object's place is still a
    // fault.
    if (!Has(key)) return required ? Fail(key, "missing") : ExpectObject();
    float v = 0;
    if (!NumberFrom(node_->at(std::string(key)), v)) return Fail(key, "expected a number");
    if (v < lo || v > hi) return Fail(key, NumberText(v) + " is outside " + NumberText(lo) + " .. " + NumberText(hi));
    out = v;
    return true;
}

bool JsonReader::Int(std::string_view key, int& out, int lo, int hi, bool required) {
    if (!Has(key)) return required ? Fail(key, "missing") : ExpectObject();
    const nlohmann::json& j = node_->at(std::string(key));
    // The test is on the stored kind, not the value: 3 passes, while 3.0 is held as a
    // floating-point number and is refused.
    if (!j.is_number_integer()) return Fail(key, "expected a whole number");
    // Read wider than int so that 3000000000 reaches the range test and is reported as written,
    // instead of wrapping first.
    long long v = j.get<long long>();
    if (v < lo || v > hi)
        return Fail(key, std::to_string(v) + " is outside " + std::to_string(lo) + " .. " + std::to_string(hi));
    out = int(v);
    return true;
}

bool JsonReader::Bool(std::string_view key, bool& out, bool required) {
    if (!Has(key)) return required ? Fail(key, "missing") : ExpectObject();
    const nlohmann::json& j = node_->at(std::string(key));
    if (!j.is_boolean()) return Fail(key, "expected true or false");
    out = j.get<bool>();
    return true;
}

bool JsonReader::String(std::string_view key, std::string& out, bool required) {
    if (!Has(key)) return required ? Fail(key, "missing") : ExpectObject();
    const nlohmann::json& j = node_->at(std::string(key));
    if (!j.is_string()) return Fail(key, "expected a string");
    std::string s = j.get<std::string>();
    if (s.empty()) return Fail(key, "is empty");
    out = std::move(s);
    return true;
}

bool JsonReader::Colour(std::string_view key, Color& out, bool required) {
    if (!Has(key)) return required ? Fail(key, "missing") : ExpectObject();
    const nlohmann::json& j = node_->at(std::string(key));
    Color c;
    if (!j.is_string() || !Color::FromHex(j.get<std::string>(), c)) return Fail(key, "expected a colour \"#rrggbb\"");
    out = c;
    return true;
}

bool JsonReader::Vec3(std::string_view key, Vector3& out, bool required) {
    if (!Has(key)) return required ? Fail(key, "missing") : ExpectObject();
    const nlohmann::json& j = node_->at(std::string(key));
    float c[3];
    // The size test comes before the indexing, and the numbers go to `c` first, so a bad third
    // item doesn't leave `out` half changed.
    if (!j.is_array() || j.size() != 3 || !NumberFrom(j[0], c[0]) || !NumberFrom(j[1], c[1]) || !NumberFrom(j[2], c[2]))
        return Fail(key, "expected [x, y, z]");
    out = {c[0], c[1], c[2]};
    return true;
}

bool ReadTextFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // An empty file is no read error: it gives an empty text and true, and ParseJsonFile then
    // reports it as invalid JSON.
    if (in.bad()) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    text = buffer.str();
    return true;
}

bool ParseJsonFile(const std::string& path, nlohmann::json& out, std::string& error) {
    std::string text;
    if (!ReadTextFile(path, text, error)) return false;
    try {
        out = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        error = path + ": not valid JSON: " + e.what();
        return false;
    }
    return true;
}

}  // namespace kestrune
