// The parts both fight scenes share.
#include "scenes/fight_scene_kit.h"

#include "match/camera_follow.h"
#include "match/game_manager.h"
#include "platform/animator.h"
#include "platform/audio_source.h"
#include "platform/game_object.h"
#include "platform/graphics.h"
#include "platform/post_process_volume.h"
#include "platform/world.h"
#include "scenes/flow_scenes.h"

namespace kestrune {

namespace {

// Assembles the common base of a fight scene: camera, post-processing volume, hidden stages,
// sounds, and finally a GameManager that is handed references to them. The manager comes last
// because its fields point at objects created before it. The two running sounds start at once,
// looping and silent, so only their volume has to change later.
AudioSource& RunningSound(World& w, const char* name, const AudioClipPtr& clip) {
    auto& source = w.CreateObject(name).AddComponent<AudioSource>();
    source.clip = clip;
    source.loop = true;
    source.volume = 0;  // the fighters raise it while they run
    source.playOnAwake = true;
    return source;
}

}  // namespace

GameManager& BuildFightStage(World& w, const GameplaySceneSetup& setup, const FightSoundNames& sounds,
                             const AudioClipPtr& footsteps, GameObject*& controllerObject) {
    GameObject& camera = AddMainCamera(w, "MainCamera");
    camera.transform().localPosition = {-6.5f, 3.4f, -6.0f};
    camera.transform().SetLocalEulerAngles({16, 42, 0});
    auto& opening = camera.AddComponent<Animator>();
    // Without both the controller and its clips, the Animator stays on the camera with no
    // controller.
    if (setup.cameraOpening && setup.cameraOpeningClips)
        opening.SetController(setup.cameraOpening, setup.cameraOpeningClips);
    camera.AddComponent<CameraFollow>();

    auto& volume = w.CreateObject("PostProcessVolume").AddComponent<PostProcessVolume>();

    std::vector<Ref<GameObject>> stages;
    for (const std::string& name : setup.stageTemplates) {
        GameObject* stage = w.Instantiate(name);
        if (stage) stage->SetActive(false);  // the match controller shows the chosen one
        // A template that gave no object still takes a slot, so listStage[i] keeps matching
        // stageTemplates[i].
        stages.emplace_back(stage);
    }

    AddSoundGameplay(w, sounds);
    AudioSource& runningPlayer = RunningSound(w, "RunningSoundPlayer", footsteps);
    AudioSource& runningEnemy = RunningSound(w, "RunningSoundEnemy", footsteps);

    GameObject& controller = w.CreateObject("GameManager");
    // Handed back through the reference parameter so the caller can add more components to the
    // same object.
    controllerObject = &controller;
    auto& gm = controller.AddComponent<GameManager>();
    gm.timeGameplay = 90;
    gm.mainCamera = &camera;
    gm.postProcessVolume = &volume;
    // Only the number of stage profiles matters here, as each look is fetched by the name made
    // from its index.
    for (size_t i = 0; i < setup.stageProfiles.size(); ++i)
        gm.listProfile.push_back(w.graphics().FindProfile(StageProfileName(int(i))));
    gm.skillProfile = w.graphics().FindProfile(kSkillProfileName);
    // front() on an empty vector is undefined, so with no profiles the volume keeps its default.
    if (!gm.listProfile.empty()) volume.profile = gm.listProfile.front();
    gm.listStage = stages;
    gm.runningSoundPlayer = &runningPlayer;
    gm.runningSoundEnemy = &runningEnemy;
    return gm;
}

}  // namespace kestrune
