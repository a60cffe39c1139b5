// Loading the shipped content for this game: the content loader with the fighters' stats component
// as the schema the character files fill. Depends on content_loader.h and the fighters' stats.
#pragma once

#include <string>

#include "content/content.h"

namespace kestrune {

// LoadContent with StatusCharacter as the stats schema.
bool LoadGameContent(const std::string& dataDir, Content& out, std::string& error);

}  // namespace kestrune
