// Building the offline fight scene.
#include "scenes/gameplay_scene.h"

#include <memory>

#include "content/content.h"
#include "frontend/fight_sounds.h"
#include "frontend/menu.h"
#include "frontend/procedural_sounds.h"
#include "frontend/ui_builder.h"
#include "match/camera_follow.h"
#include "match/debug_overlay_behaviour.h"
#include "match/game_manager.h"
#include "platform/animator.h"
#include "platform/animator_library.h"
#include "platform/audio_source.h"
#include "platform/game_object.h"
#include "platform/graphics.h"
#include "platform/post_process_volume.h"
#include "platform/world.h"
#include "scenes/content_templates.h"
#include "scenes/fight_front_end.h"
#include "scenes/fight_scene_kit.h"
#include "scenes/flow_scenes.h"
#include "scenes/front_scene_kit.h"
#include "scenes/gameplay_hud.h"
#include "state/settings_keys.h"

namespace kestrune {

namespace {

// Shared by every build of the scene in one World.
struct SceneAssets {
    GameplaySceneSetup setup;
    AudioClipPtr footsteps;
    FightSoundNames fightSounds;
};

// Keeps the order of the names, so entry i of the result still belongs to character i.
std::vector<TemplateRef> TemplateRefs(const std::vector<std::string>& names) {
    std::vector<TemplateRef> out;
    for (const std::string& n : names) out.push_back({n});
    return out;
}

// Builds in dependency order: BuildFightStage yields the match controller, the HUD and panels are
// then wired to it, AddMenu needs the pause panel, and AddFightFrontEnd needs all of these, so it
// comes after them.
void BuildGameplay(World& w, const SceneAssets& assets) {
    const GameplaySceneSetup& setup = assets.setup;
    AddRunServices(w);

    GameObject* controller = nullptr;
    GameManager& gm = BuildFightStage(w, setup, assets.fightSounds, assets.footsteps, controller);
    gm.statusNetwork = StatusNetwork::Offline;
    gm.statusGame = StatusGame::Start;
    // Both lists run parallel to setup.characters: one character number picks the fighter
    // template, the Training page and the move-list page alike.
    gm.listPlayer = TemplateRefs(setup.localTemplates);
    gm.listEnemy = TemplateRefs(setup.opponentTemplates);

    GameObject& hudCanvas = MakeCanvas(w, "HUDCanvas", kFightHudCanvasOrder);
    // The name typed in the main menu stands over the local fighter's bars.
    std::string name = w.prefs.GetString(pref::kPlayerName);
    // A name that is empty or made only of spaces counts as not typed: "   " gives npos, while "
    // Ann" finds index 1 and is shown as stored, leading space included.
    const bool typed = name.find_first_not_of(' ') != std::string::npos;
    BuildFightHud(w, hudCanvas, gm, typed ? name : "", "");
    // The names of the lists follow a language chosen on the pause's settings; a typed one stays.
    if (!typed && gm.namePlayerText) Localized(*gm.namePlayerText, TextId::PlayerOne);
    if (gm.nameEnemyText) Localized(*gm.nameEnemyText, TextId::Computer);
    // The Training overlay shares the HUD's canvas, while the pause panel and the move list go on
    // a canvas with its own order.
    BuildTutorial(w, hudCanvas, gm, setup.characters);
    GameObject& panelCanvas = MakeCanvas(w, "PanelCanvas", kFightPanelCanvasOrder);
    GameObject& pause = BuildPausePanel(w, panelCanvas, gm);
    BuildMoveList(w, panelCanvas, gm, setup.characters);
    Menu& menu = AddMenu(w, &pause);
    AddFightFrontEnd(w, panelCanvas, pause, gm, menu, gm.listProfile);
    w.CreateObject("DebugOverlay").AddComponent<DebugOverlay>();
}

}  // namespace

// Stage 2 becomes "StageLook2". Registration here and the lookups in the menu scene both go
// through this function, so the two cannot drift apart.
std::string StageProfileName(int stage) { return "StageLook" + std::to_string(stage); }

// Copies what the scene needs out of the content. The lists are filled in content order while the
// template names carry c.index or s.index, so a definition's index has to equal its position for
// the lists to line up.
GameplaySceneSetup GameplaySetupFromContent(const Content& content) {
    GameplaySceneSetup setup;
    for (const CharacterDef& c : content.characters) {
        setup.characters.push_back({c.name, c.style, c.weapon, c.combos});
        setup.localTemplates.push_back(FighterTemplateName(FighterSide::Local, c.index));
        setup.opponentTemplates.push_back(FighterTemplateName(FighterSide::Opponent, c.index));
    }
    for (const StageDef& s : content.stages) {
        setup.stageTemplates.push_back(StageTemplateName(s.index));
        setup.stageProfiles.push_back(s.profile);
    }
    setup.skillProfile = content.skillProfile;
    setup.cameraOpening = content.cameraOpening;
    setup.cameraOpeningClips = content.cameraOpeningClips;
    setup.fightMusic = content.fightMusic;
    return setup;
}

// On failure `setup` is left untouched and `error` holds the library's first message, or a general
// one naming the folder when the library reported none.
bool LoadCameraOpening(const std::string& dataDir, GameplaySceneSetup& setup, std::string& error) {
    AnimatorControllerLibrary library;
    const std::string folder = dataDir + "/animation/";
    if (!library.LoadFiles({folder + kCameraOpening + ".json", folder + kCameraOpeningClips + ".json"})) {
        error = library.errors().empty() ? folder + ": cannot read the camera opening" : library.errors().front();
        return false;
    }
    setup.cameraOpening = library.FindController(kCameraOpening);
    setup.cameraOpeningClips = library.FindClips(kCameraOpeningClips);
    return true;
}

// Does the work that is shared by all builds of the scene: sounds and profiles are made once here,
// and the registered builder only reads them.
void RegisterGameplayScene(World& world, const GameplaySceneSetup& setup) {
    auto assets = std::make_shared<SceneAssets>();
    assets->setup = setup;
    // A missing opening is reported but does not stop the registration; the fight stays playable
    // without the sweep.
    if (!setup.cameraOpening || !setup.cameraOpeningClips)
        world.log.Error("Gameplay: no camera opening was loaded; the fight camera starts at its follow pose");
    // Without a bank from the caller a new one is made. Only this function holds it by name; the
    // footsteps clip is kept in the assets for the scene's builder.
    std::shared_ptr<const SoundBank> sounds = setup.sounds ? setup.sounds : MakeSoundBank();
    assets->footsteps = sounds->footsteps;
    if (!assets->footsteps) world.log.Error("Sound \"Footsteps\" could not be made; running stays silent");
    assets->fightSounds = RegisterFightSounds(world, *sounds, setup.fightMusic);

    // Profiles are shared objects that effects switch on and off, one per World.
    for (size_t i = 0; i < setup.stageProfiles.size(); ++i) {
        // Each profile is copied before it gets its lookup name, so neither the setup nor the
        // content is changed when effects switch the World's own profile.
        auto profile = std::make_shared<PostProcessProfile>(setup.stageProfiles[i]);
        profile->name = StageProfileName(int(i));
        world.graphics().AddProfile(profile);
    }
    auto skill = std::make_shared<PostProcessProfile>(setup.skillProfile);
    skill->name = kSkillProfileName;
    world.graphics().AddProfile(skill);

    // The builder holds a shared pointer to the assets, which keeps them alive after this function
    // returns and for as long as the scene stays registered.
    world.scenes.Register({"Gameplay", -1, [assets](World& w) { BuildGameplay(w, *assets); }});
}

// Turns the content into a setup and hands over to the other overload; a null `sounds` therefore
// ends in a bank made there.
void RegisterGameplayScene(World& world, const Content& content, std::shared_ptr<const SoundBank> sounds) {
    GameplaySceneSetup setup = GameplaySetupFromContent(content);
    setup.sounds = std::move(sounds);
    RegisterGameplayScene(world, setup);
}

}  // namespace kestrune
