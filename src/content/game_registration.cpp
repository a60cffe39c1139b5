// Registering the game's types, templates and scenes in a World.
#include "content/game_registration.h"

#include "content/content_templates.h"
#include "content/flow_scenes.h"
#include "content/game_types.h"
#include "content/gameplay_scene.h"
#include "platform/world.h"

namespace kestrune {

// Fills a World in steps: component types first, then the templates with the controller hook, then
// the scenes.
TemplateAttachers FighterControllers() {
    TemplateAttachers attachers;
    attachers.fighter.push_back([](const FighterBuild& b) {
        ControllerSet set;
        // Local gets the player controller alone, Opponent gets enemy and computer, and any other
        // side gets player and enemy without computer.
        set.player = b.side != FighterSide::Opponent;
        set.enemy = b.side != FighterSide::Local;
        set.computer = b.side == FighterSide::Opponent;
        AttachFighterControllers(b.root, set);
    });
    return attachers;
}

void RegisterGame(World& world, std::shared_ptr<const Content> content, const TemplateOptions& options) {
    RegisterGameTypes(world);
    RegisterContentTypes(world);
    RegisterContentTemplates(world, content, FighterControllers(), options);
    RegisterFlowScenes(world);
    // `content` is copied, not moved, into the templates call because it is dereferenced here; it
    // must not be null.
    RegisterGameplayScene(world, *content);
}

}  // namespace kestrune
