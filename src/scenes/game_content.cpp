// The content loader, given the game's stats component.
#include "scenes/game_content.h"

#include "content/content_loader.h"
#include "fighters/status_character.h"

namespace kestrune {

bool LoadGameContent(const std::string& dataDir, Content& out, std::string& error) {
    return LoadContent(dataDir, StatusCharacter::StaticType(), out, error);
}

}  // namespace kestrune
