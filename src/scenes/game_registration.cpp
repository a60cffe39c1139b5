// Registering the game's types, templates and scenes in a World.
#include "scenes/game_registration.h"

#include "frontend/procedural_sounds.h"
#include "platform/world.h"
#include "scenes/content_templates.h"
#include "scenes/flow_scenes.h"
#include "scenes/front_scene_kit.h"
#include "scenes/game_types.h"
#include "scenes/gameplay_online_scene.h"
#include "scenes/gameplay_scene.h"
#include "scenes/logo_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/test_scenes.h"

namespace kestrune {

// Supplies the controllers that the content's templates lack and registers the whole game in a
// World. RegisterGame passes the attachers to the content templates, then registers the scenes in
// an order that matters: the flow's first forms come before the screens that take over their
// names.
TemplateAttachers FighterControllers() {
    TemplateAttachers attachers;
    attachers.fighter.push_back([](const FighterBuild& b) {
        ControllerSet set;
        // Local gets the player controller alone, the opponent enemy and computer, and an online
        // fighter player, enemy and network, since it may stand on either side.
        set.player = b.side != FighterSide::Opponent;
        set.enemy = b.side != FighterSide::Local;
        set.computer = b.side == FighterSide::Opponent;
        set.network = b.side == FighterSide::Online;
        AttachFighterControllers(b.root, set);
    });
    attachers.weapon.push_back([](const WeaponBuild& b) { AttachThrowWeapon(b.root); });
    return attachers;
}

void RegisterGame(World& world, std::shared_ptr<const Content> content, const TemplateOptions& options,
                  std::shared_ptr<const SoundBank> bank) {
    RegisterGameTypes(world);
    RegisterContentTypes(world);
    RegisterContentTemplates(world, content, FighterControllers(), options);
    RunSounds sounds;  // one bank for both
    sounds.bank = bank ? std::move(bank) : MakeSoundBank();
    // `content` is dereferenced here and below, so it must not be null; only `bank` may be.
    sounds.menuMusic = content->menuMusic;
    RegisterFlowScenes(world, sounds);
    RegisterFrontEndScenes(world, content, options);
    RegisterGameplayScene(world, *content, sounds.bank);
    RegisterGameplayOnlineScene(world, *content, sounds.bank);
    // After the flow's first forms, which these replace.
    RegisterLogoScene(world);
    RegisterMenuScene(world, content, options);
    RegisterTestScenes(world);
}

}  // namespace kestrune
