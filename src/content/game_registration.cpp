// Registering the game's types and scenes in a World.
#include "content/game_registration.h"

#include "ai/ai.h"
#include "content/content_templates.h"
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

TemplateAttachers FighterControllers() {
    TemplateAttachers attachers;
    attachers.fighter.push_back([](const FighterBuild& b) {
        if (b.side != FighterSide::Opponent) b.root.AddComponent<Player>();
        if (b.side != FighterSide::Local) b.root.AddComponent<Enemy>();
        // The match controller switches the computer on for the modes that have one.
        if (b.side == FighterSide::Opponent) b.root.AddComponent<AI>().SetEnabled(false);
    });
    return attachers;
}

void RegisterGame(World& world, std::shared_ptr<const Content> content, const TemplateOptions& options) {
    RegisterGameTypes(world);
    RegisterContentTypes(world);
    RegisterContentTemplates(world, content, FighterControllers(), options);
    RegisterFlowScenes(world);
    RegisterGameplayScene(world, *content);
}

}  // namespace kestrune
