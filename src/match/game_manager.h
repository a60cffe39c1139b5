// GameManager: the match controller of a fight scene. It sets one round up (the two fighters, the
// stage and its look, the computer's level, the tutorial, the move list), runs the announcements and
// the round clock, decides a time-out, keeps the round-win marks, and three seconds after the end
// picks the next scene. The fighters, the computer opponent and the fight camera reach each other and
// the HUD through it. Depends on the fighters, the UI model, prefs and the menu controller's flow.
#pragma once

#include <string>
#include <vector>

#include "fighters/fighter_enums.h"
#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/post_process_profile.h"
#include "platform/template_registry.h"

namespace kestrune {

class Animator;
class AudioSource;
class Button;
class CameraFollow;
class Enemy;
class GameObject;
class NetworkView;
class Player;
class PostProcessVolume;
class RectTransform;
class Text;

class GameManager : public Behaviour {
    KESTRUNE_COMPONENT(GameManager)
public:
    // The current World's match controller, set on creation; null outside a fight scene.
    static GameManager* Instance();

    StatusNetwork statusNetwork = StatusNetwork::Offline;
    Ref<GameObject> mainCamera;
    Ref<CameraFollow> cameraFollow;  // looked up on mainCamera at first enable
    Ref<Player> player;
    Ref<Enemy> enemy;
    Ref<Animator> animatorPlayer, animatorEnemy;
    Ref<Button> combo1, combo2, heavyAttack, attackSkill, defenseSkill;
    Ref<Text> timeText;
    Ref<GameObject> iconSkill, iconSkill2;
    Ref<RectTransform> damagedBarPlayer, hpBarPlayer, manaBarPlayer;
    Ref<GameObject> countHitPlayer;
    Ref<Text> countHitPlayerText;  // child 1 of countHitPlayer, looked up at first enable
    Ref<RectTransform> damagedBarEnemy, hpBarEnemy, manaBarEnemy;
    Ref<GameObject> countHitEnemy;
    Ref<Text> countHitEnemyText;
    int idStage = 0;
    Ref<PostProcessVolume> postProcessVolume;
    std::vector<PostProcessProfilePtr> listProfile;  // one per stage index
    PostProcessProfilePtr skillProfile;
    float timeGameplay = 90;
    StatusGame statusGame = StatusGame::Start;
    float timeStart = 0;
    Ref<GameObject> titleGO;
    Ref<Text> titleText;
    Ref<GameObject> titleGO2;
    Ref<Text> titleText2;
    Ref<GameObject> eloGO;
    Ref<Text> eloText;
    std::vector<TemplateRef> listPlayer;                           // local fighter per character index
    std::vector<TemplateRef> listEnemy;                            // opponent fighter per character index
    std::vector<Ref<GameObject>> listScorePlayer, listScoreEnemy;  // round-win marks; child 0 lit
    std::vector<Ref<GameObject>> listStage;
    bool isHandleEnd = true;  // a time-out is decided here unless a fighter decided the round
    bool onceTime1 = true;
    bool onceTimeScore = true;
    bool onceTimeElo = true;  // a match moves the rating once, however many ways it ends
    float timeEnd = 0;
    Ref<AudioSource> runningSoundPlayer, runningSoundEnemy;
    std::vector<Ref<GameObject>> listCommandList;  // the move-list page per character index
    Ref<GameObject> commandListPanel;
    Ref<GameObject> commandList;  // the page kept at creation
    Ref<Text> statusNetworkText;
    Ref<GameObject> timeSearchingForPlayer;
    bool onceTime2 = true, onceTime3 = true;
    Ref<Text> timeSearchingText;
    float timeSearching = 0;
    Ref<Text> namePlayerText, nameEnemyText;
    Ref<GameObject> tutorial;  // child i: the overlay of character i
    Ref<GameObject> hudGO;
    Ref<GameObject> buttonPanelGO;
    Ref<GameObject> dpadGO;  // children 0 up, 1 down, 2 left, 3 right
    Ref<GameObject> buttonBackGO;
    Ref<NetworkView> networkView;
    int countReady = 0;

    // Round-win marks from "ScorePlayer" / "ScoreEnemy".
    void HandleScoreUI();
    // Adds `change` to the stored rating and shows it on the result line: "ELO: 1015 [+15]".
    // Only the first call of a match counts: online, the other phone's last blow can arrive after
    // the clock has already decided the round here.
    void ChangeElo(int change);
    // Pause panel and HUD buttons.
    void ResumeGame();
    void ExitGame();
    void ShowCommandList();
    // " ." repeated 0..3 times, changing three times a second.
    std::string GetConnectingDots() const;
    // Puts the global time scale back to 1 (at once) and ends two frames later.
    Sequence ReturnTimeScaleNormal();

    // Online: the seat of this phone's fighter in the room (0 or 1), -1 before it has one.
    int OwnSeat() const;

    // The look in force: the chosen stage's (none chosen yet: left as it is), or the skill's.
    void UseStageLook();
    void UseSkillLook();

    // The fight camera: `cameraFollow`, or before first enable the one on `mainCamera`.
    CameraFollow* FightCamera() const;

    // ---- online (game_manager_online.cpp) ----
    // "SetStage" (idStage) to every phone, buffered for later joiners.
    void SetStage_RPC(int idStage);
    // Its receipt: stage idStage shown with its look, the others destroyed. A stage outside the
    // list is logged and ignored.
    void SetStage(int idStage);
    // "SetCountReady" to every phone: this phone has shown its announcements.
    void SetCountReady_RPC();
    void SetCountReady();
    // "SEARCHING FOR PLAYER" clock: whole minutes and seconds, two digits each ("01:15").
    static std::string SearchingClock(float seconds);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;

private:
    void SetUpOffline();
    void SetUpOnline();
    void ShowStage(int key, bool destroyOthers);
    void RunOnlineStates();
    void StopSearching();
    void StartOnlineRound();
    void RunOnlinePlaying();
    void CheckDeparture();
    void GiveBackTheViewOfACinematicCutShort();
    // This phone's own connection to the room ended during the round: no result here.
    void EndWithoutRoom();
    void ChooseStage(int key);
    void SetComputerLevel(const std::string& mode);
    void SetUpTraining(bool training, int character);
    void RunAnnouncements();
    void RunClock();
    void HandleEnd();
    void DecideTimeOut();
    void ChooseNextScene();
    void PlayClick(bool onlyWhenPresent);
};

}  // namespace kestrune
