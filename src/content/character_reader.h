// Reads the character files of the data folder: one file per character (data/characters/NN_*.json)
// and the settings every fighter template shares (data/characters/shared.json). Checks the shape of
// each file: keys, kinds, ranges, names of fields, roles and shapes. The rules that tie characters
// to each other and to their clips are the validator's (content_validator.h).
// Depends on content.h and json_reader.h.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "content/content.h"

namespace kestrune {

// `file` names the document in messages; `json` is its parsed text.
bool ReadCharacter(const nlohmann::json& json, const std::string& file, CharacterDef& out, std::string& error);
bool ReadFighterShared(const nlohmann::json& json, const std::string& file, FighterShared& out,
                       std::string& error);

// A path read from a content file, relative to the data folder: false for an absolute path or one
// that climbs out with "..", so a data file can only name files inside its own folder.
bool IsSafeRelativePath(const std::string& path);

// The hair styles the model builder knows.
const std::vector<std::string>& FighterHairStyles();

}  // namespace kestrune
