// Reads data/stages.json: the 7 stages (looks for the renderer, arena walls, post-processing
// profile) and the shared skill profile. Checks keys, kinds and ranges; the cross-checks against
// the fighters' start positions are the validator's. Depends on content.h and json_reader.h.
//
// {"stages": [{"index", "name", "floor": {"color", "stripe", "size": [width, depth]},
//              "backdrop": {"color", "distance", "height"}, "sky": {"top", "horizon", "bottom"},
//              "light": {"direction", "color", "intensity", "shadows", "shadowStrength"},
//              "ambient", "fog": {"color", "start", "end"},
//              "props": [{"shape", "position", "rotation", "size", "color", "emissive" (optional)}],
//              "arena": {"left", "right"}, "profile": a post-processing profile}, ... 7 ...],
//  "skillProfile": a post-processing profile}
// Profiles use the keys of PostProcessProfileFromJson (post_process_profile.h).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "content/content.h"

namespace kestrune {

bool ReadStages(const nlohmann::json& json, const std::string& file, std::vector<StageDef>& stages,
                PostProcessProfile& skillProfile, std::string& error);

}  // namespace kestrune
