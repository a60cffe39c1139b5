// Loading the game's content from a data folder: the character files, the shared fighter
// settings, the animation graph and clips, and the stages, then every content rule
// (content_validator.h). A broken file gives one clear message naming the file, the character or
// stage and the key; the game does not start with bad content. `--data DIR` points the game (and
// each of its commands) at another folder, so a modder or a test can try a changed set.
// Depends on content.h, the readers, the animator library and the validator.
#pragma once

#include <string>

#include "content/content.h"
#include "platform/type_info.h"

namespace kestrune {

// Layout of a data folder:
//   characters/shared.json        what every fighter template shares (star bands, body, boxes, anchors)
//   characters/NN_name.json       one per character, index 0..15 (any name; every *.json but shared.json)
//   animation/graph.json          the fighters' animation graph (booleans: the local fighter)
//   animation/graph_opponent.json the offline opponent's graph: the same with triggers
//   animation/clips/default.json  the shared clips; each character file names its own clip set
//   stages.json                   the 7 stages and the skill's post-processing profile
// `statsType` is the game's reflected stats component that each character's "StatusCharacter"
// object fills (the game's LoadGameContent passes it). False with one message when anything is
// missing, malformed or breaks a rule; `out` is then left in an unspecified state and must not be used.
bool LoadContent(const std::string& dataDir, const TypeInfo& statsType, Content& out, std::string& error);

// The data folder to load: `requested` (the --data option) when not empty, which must be a folder
// with a characters/ folder inside; else "data" beside the executable, else the source tree's
// data folder the build was made from. False with a message naming what was tried.
bool ResolveDataDir(const std::string& requested, std::string& dir, std::string& error);

}  // namespace kestrune
