// The offline fight scene "Gameplay": the match controller wired to the fight HUD, the pause panel,
// the move list and the Training overlay; the main camera with the fight camera and its opening
// sweep; every stage (the match controller keeps the chosen one) with the post-processing volume and
// profiles; the fighter template lists; the running sounds and the fight's sound player (a random
// fight track and the effect sounds); the menu controller and the run's services. Depends on the content's template names, the UI builders and the game's controllers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/animator_clip.h"
#include "platform/animator_controller.h"
#include "platform/audio_clip.h"
#include "platform/post_process_profile.h"
#include "scenes/gameplay_panels.h"

namespace kestrune {

struct Content;
struct SoundBank;
class World;

// What the scene is built from, copied out of the content so the scene owns it.
struct GameplaySceneSetup {
    std::vector<CharacterSheet> characters;      // index = character
    std::vector<std::string> localTemplates;     // the local fighter template per character
    std::vector<std::string> opponentTemplates;  // the opponent fighter template per character
    std::vector<std::string> stageTemplates;     // index = stage
    std::vector<PostProcessProfile> stageProfiles;
    PostProcessProfile skillProfile;
    // The fight camera's opening move (data/animation/camera_opening*.json).
    std::shared_ptr<const AnimatorController> cameraOpening;
    std::shared_ptr<const ClipSet> cameraOpeningClips;
    // The effects (null: synthesized for the World) and the fight tracks (none: a silent fight).
    std::shared_ptr<const SoundBank> sounds;
    std::vector<AudioClipPtr> fightMusic;
};

GameplaySceneSetup GameplaySetupFromContent(const Content& content);

// Reads only the camera opening of a data folder into `setup` (test worlds that build their own
// fighters and stages still fly the real opening). False with a message naming the file.
bool LoadCameraOpening(const std::string& dataDir, GameplaySceneSetup& setup, std::string& error);

// Registers the stage and skill profiles (by name, in the World's graphics) and the scene
// "Gameplay". Call once per World after the templates are registered.
void RegisterGameplayScene(World& world, const GameplaySceneSetup& setup);
void RegisterGameplayScene(World& world, const Content& content, std::shared_ptr<const SoundBank> sounds = {});

// Names of the post-processing profiles the scene registers.
std::string StageProfileName(int stage);
constexpr const char* kSkillProfileName = "SkillLook";

}  // namespace kestrune
