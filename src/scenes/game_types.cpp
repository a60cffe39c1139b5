// Registering the game's types; attaching the fighter controllers.
#include "scenes/game_types.h"

#include "ai/ai.h"
#include "fighters/enemy.h"
#include "fighters/list_combo.h"
#include "fighters/player.h"
#include "fighters/status_character.h"
#include "frontend/menu.h"
#include "frontend/sound_manager.h"
#include "platform/advertising.h"
#include "match/camera_follow.h"
#include "match/debug_overlay_behaviour.h"
#include "match/game_manager.h"
#include "platform/network_view.h"
#include "platform/world.h"

namespace kestrune {

void RegisterGameTypes(World& world) {
    for (const TypeInfo* type :
         {&Fighter::StaticType(), &Player::StaticType(), &Enemy::StaticType(), &StatusCharacter::StaticType(),
          &ListCombo::StaticType(), &AI::StaticType(), &GameManager::StaticType(), &CameraFollow::StaticType(),
          &DebugOverlay::StaticType(),
          &Advertising::StaticType(), &Menu::StaticType(), &SoundManager::StaticType(), &NetworkView::StaticType()})
        world.types.Register(*type);
}

void AttachFighterControllers(GameObject& fighter, const ControllerSet& set) {
    if (set.player) fighter.AddComponent<Player>();
    if (set.enemy) fighter.AddComponent<Enemy>();
    if (set.computer) fighter.AddComponent<AI>().SetEnabled(false);
}

}  // namespace kestrune
