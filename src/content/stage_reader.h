// Reads data/stages.json: the 7 stages (looks for the renderer, arena walls, post-processing
// profile) and the shared skill profile. Checks keys, kinds and ranges; the cross-checks against
// the fighters' start positions are the validator's. Depends on content.h and json_reader.h.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "content/content.h"

namespace kestrune {

bool ReadStages(const nlohmann::json& json, const std::string& file, std::vector<StageDef>& stages,
                PostProcessProfile& skillProfile, std::string& error);

}  // namespace kestrune
