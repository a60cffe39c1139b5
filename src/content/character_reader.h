// Reads the character files of the data folder: one file per character (data/characters/NN_*.json)
// and the settings every fighter template shares (data/characters/shared.json). Checks the shape of
// each file: keys, kinds, ranges, names of fields, roles and shapes. The rules that tie characters
// to each other and to their clips are the validator's (content_validator.h).
// Depends on content.h and json_reader.h.
//
// A character file (every key required unless marked optional; unknown keys are faults):
//   "index" 0..15, "name", "style" (one line), "weapon",
//   "stars": {"attack", "hp", "defense"} 1..5 (the character select ratings),
//   "StatusCharacter": {field: value} by the component's field names (numbers; "levelAttack"
//        "Level1".."Level5"; "heSo" is not a template value),
//   "ListCombo": {"from0" .. "from9": [action numbers 1..10]},
//   "fighter": {"knockdownAtAttack": "Attack7"|"Attack8", "speedRun", "speedWalkBack"},
//   "clips": the character's clip set, relative to the data folder,
//   "skins": [{"name", "palette": {"skin", "hair", "primary", "secondary", "trim", "metal",
//        "accent": "#rrggbb"}}] (at least three),
//   "model": {"height" 0.8..1.25, "build" 0.7..1.5, "hair" (FighterHairStyles), "pads",
//        "grip": "one"|"two"|"dual"|"fists", "weapon": [part], "offhand" (optional): [part]},
//   "throwWeapon" (optional): {"attack": "AttackN", "anchor": 0|1, "speedRotate", "speedMove",
//        "typeMovement": "Type1"|"Type2", "parts": [part], "size": [x, y, z]}
// where a part is {"shape": box|sphere|capsule|cylinder|cone|torus, "position", "rotation"
// (optional, Euler degrees), "size", "color": a palette role}.
// shared.json holds "starBands" (per star, the ranges of maxHP, defense and heSo x mean damage),
// "body" (mass, drag, collider centre and size), "boxes" (BoxAttack, BoxDamaged, BoxDefender:
// offset, size, trigger), "rootPosition", "anchors" and "cinematicCamera" (in facing terms:
// [forward, up, toward the viewer]) and "start" (the local and opponent template poses).
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "content/content.h"
#include "platform/type_info.h"

namespace kestrune {

// `file` names the document in messages; `json` is its parsed text. `statsType` is the reflected
// stats component the "StatusCharacter" object fills: the game hands it in, so the reader checks
// field names and kinds without knowing the fighters' classes.
bool ReadCharacter(const nlohmann::json& json, const std::string& file, const TypeInfo& statsType, CharacterDef& out,
                   std::string& error);
bool ReadFighterShared(const nlohmann::json& json, const std::string& file, FighterShared& out, std::string& error);

// A path read from a content file, relative to the data folder: false for an absolute path or one
// that climbs out with "..", so a data file can only name files inside its own folder.
bool IsSafeRelativePath(const std::string& path);

// The hair styles the model builder knows.
const std::vector<std::string>& FighterHairStyles();
// The outfit pieces a skin can wear (capes, hoods, robes, armour ...).
const std::vector<std::string>& FighterOutfitPieces();

}  // namespace kestrune
