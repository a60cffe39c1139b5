// Reading content JSON with one clear message per fault: a reader wraps one JSON node with the
// place it came from ("data/characters/03_vesna.json: character 3 (Vesna Quill)") and its path
// inside the document ("skins[2].palette.hair"), and every typed read checks kind and range.
// Reads stop at the first fault; the message is left in the shared error string.
// Depends on nlohmann-json (forward declared here) and math.h.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/math.h"

namespace kestrune {

class JsonReader {
public:
    JsonReader(const nlohmann::json& node, std::string where, std::string path, std::string& error);

    const nlohmann::json& node() const { return *node_; }
    const std::string& where() const { return where_; }
    // The path of a key below this node, for messages ("model.weapon[2]").
    std::string PathOf(std::string_view key) const;
    std::string PathOf(size_t index) const;

    // False (with a message) unless this node is an object / an array.
    bool ExpectObject();
    bool ExpectArray();
    // False when the object has a key outside `allowed` (a misspelt key is a fault, not ignored).
    bool OnlyKeys(std::initializer_list<std::string_view> allowed);
    bool Has(std::string_view key) const;
    size_t Size() const;

    // The value of `key` (which must exist: check with Has or Require first) / item `index`.
    JsonReader Child(std::string_view key) const;
    JsonReader Item(size_t index) const;
    bool Require(std::string_view key);

    // Typed reads of a key. A missing optional key leaves `out` as it is.
    bool Number(std::string_view key, float& out, float lo, float hi, bool required = true);
    bool Int(std::string_view key, int& out, int lo, int hi, bool required = true);
    bool Bool(std::string_view key, bool& out, bool required = true);
    bool String(std::string_view key, std::string& out, bool required = true);
    bool Colour(std::string_view key, Color& out, bool required = true);
    bool Vec3(std::string_view key, Vector3& out, bool required = true);

    // Sets the error for `key` (or for this node when `key` is empty) and returns false.
    bool Fail(std::string_view key, const std::string& what);
    bool FailItem(size_t index, const std::string& what);

private:
    const nlohmann::json* node_;
    std::string where_, path_;
    std::string* error_;
};

// Reads a whole file into `text`; false with "<path>: <reason>" when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& text, std::string& error);
// Parses a file as JSON; false with the file and the parser's position and reason.
bool ParseJsonFile(const std::string& path, nlohmann::json& out, std::string& error);

}  // namespace kestrune
