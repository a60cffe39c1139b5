// Registering the game's types and scenes in a World.
#include "content/game_registration.h"

#include "ai/ai.h"
#include "content/flow_scenes.h"
#include "content/gameplay_scene.h"
#include "fighters/enemy.h"
#include "fighters/list_combo.h"
#include "fighters/player.h"
#include "fighters/status_character.h"
#include "frontend/menu.h"
#include "frontend/sound_manager.h"
#include "match/advertising.h"
#include "match/camera_follow.h"
#include "match/game_manager.h"
#include "platform/network_view.h"
#include "platform/world.h"

namespace kestrune {

void RegisterGameTypes(World& world) {
    for (const TypeInfo* type :
         {&Fighter::StaticType(), &Player::StaticType(), &Enemy::StaticType(), &StatusCharacter::StaticType(),
          &ListCombo::StaticType(), &AI::StaticType(), &GameManager::StaticType(), &CameraFollow::StaticType(),
          &Advertising::StaticType(), &Menu::StaticType(), &SoundManager::StaticType(), &NetworkView::StaticType()})
        world.types.Register(*type);
}

void RegisterGame(World& world, const Content& content) {
    RegisterGameTypes(world);
    RegisterFlowScenes(world);
    RegisterGameplayScene(world, content);
}

}  // namespace kestrune
