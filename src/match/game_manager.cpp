// The match controller: round set-up, announcements, clock, end of round and the next scene.
#include "match/game_manager.h"

#include <cmath>

#include "fighters/enemy.h"
#include "fighters/fight_rules.h"
#include "fighters/player.h"
#include "fighters/status_character.h"
#include "frontend/menu.h"
#include "frontend/sound_manager.h"
#include "match/announcement_times.h"
#include "match/camera_follow.h"
#include "match/computer_level.h"
#include "online/online_room_manager.h"
#include "platform/advertising.h"
#include "platform/animator.h"
#include "platform/audio_source.h"
#include "platform/button.h"
#include "platform/game_object.h"
#include "platform/network_client.h"
#include "platform/network_view.h"
#include "platform/post_process_volume.h"
#include "platform/rect_transform.h"
#include "platform/reflect.h"
#include "platform/text.h"
#include "platform/world.h"
#include "state/game_prefs.h"
#include "state/pref_keys.h"

namespace kestrune {

namespace {

// Training never counts this down, but it must stay above zero because RunClock ends the round at
// zero in any mode.
constexpr float kTrainingTime = 99;
// Seconds spent in the End state before ChooseNextScene runs, which leaves time to see the result.
constexpr float kNextSceneAfter = 3.0f;
constexpr int kRoundsToWin = 2;
constexpr int kLadderLength = 12;

// Builds a template where the template itself places it (the fighters carry their start pose).
GameObject* InstantiateAtOwnPose(World& world, const TemplateRef& ref) {
    const Template* t = world.templates.Find(ref.name);
    if (!t) {
        world.log.Error("GameManager: no template named \"" + ref.name + "\"");
        return nullptr;
    }
    // The batch is a named local so that it stays open through the whole build call and closes on
    // return.
    World::BuildBatch batch(world);
    return &t->build(world);
}

// The round-win marks of one side: child 0 of a mark is its lit state.
void ShowMarks(const std::vector<Ref<GameObject>>& marks, int score) {
    // A score outside 0..2 leaves the marks as they are. Within it, mark i is lit when i is below
    // the score: a score of 1 lights the first and puts out the second.
    if (score < 0 || score > 2) return;
    for (size_t i = 0; i < marks.size() && i < 2; ++i) {
        GameObject* mark = marks[i].Get();
        if (mark && mark->childCount() > 0) SetShown(mark->GetChild(0), int(i) < score);
    }
}

Text* TextOnChild(const Ref<GameObject>& object, size_t child) {
    if (!object || object->childCount() <= child) return nullptr;
    return object->GetChild(child)->GetComponent<Text>();
}

}  // namespace

const TypeInfo& GameManager::StaticType() {
    static const TypeInfo t = DefineType<GameManager, Behaviour>(
        "GameManager",
        {KESTRUNE_FIELD(GameManager, statusNetwork),
         KESTRUNE_FIELD(GameManager, mainCamera),
         KESTRUNE_FIELD(GameManager, cameraFollow),
         KESTRUNE_FIELD(GameManager, player),
         KESTRUNE_FIELD(GameManager, enemy),
         KESTRUNE_FIELD(GameManager, animatorPlayer),
         KESTRUNE_FIELD(GameManager, animatorEnemy),
         KESTRUNE_FIELD(GameManager, combo1),
         KESTRUNE_FIELD(GameManager, combo2),
         KESTRUNE_FIELD(GameManager, heavyAttack),
         KESTRUNE_FIELD(GameManager, attackSkill),
         KESTRUNE_FIELD(GameManager, defenseSkill),
         KESTRUNE_FIELD(GameManager, timeText),
         KESTRUNE_FIELD(GameManager, iconSkill),
         KESTRUNE_FIELD(GameManager, iconSkill2),
         KESTRUNE_FIELD(GameManager, damagedBarPlayer),
         KESTRUNE_FIELD(GameManager, hpBarPlayer),
         KESTRUNE_FIELD(GameManager, manaBarPlayer),
         KESTRUNE_FIELD(GameManager, countHitPlayer),
         KESTRUNE_FIELD(GameManager, countHitPlayerText),
         KESTRUNE_FIELD(GameManager, damagedBarEnemy),
         KESTRUNE_FIELD(GameManager, hpBarEnemy),
         KESTRUNE_FIELD(GameManager, manaBarEnemy),
         KESTRUNE_FIELD(GameManager, countHitEnemy),
         KESTRUNE_FIELD(GameManager, countHitEnemyText),
         KESTRUNE_FIELD(GameManager, idStage),
         KESTRUNE_FIELD(GameManager, postProcessVolume),
         KESTRUNE_FIELD(GameManager, listProfile),
         KESTRUNE_FIELD(GameManager, skillProfile),
         KESTRUNE_FIELD(GameManager, timeGameplay),
         KESTRUNE_FIELD(GameManager, statusGame),
         KESTRUNE_FIELD(GameManager, timeStart),
         KESTRUNE_FIELD(GameManager, titleGO),
         KESTRUNE_FIELD(GameManager, titleText),
         KESTRUNE_FIELD(GameManager, titleGO2),
         KESTRUNE_FIELD(GameManager, titleText2),
         KESTRUNE_FIELD(GameManager, eloGO),
         KESTRUNE_FIELD(GameManager, eloText),
         KESTRUNE_FIELD(GameManager, listPlayer),
         KESTRUNE_FIELD(GameManager, listEnemy),
         KESTRUNE_FIELD(GameManager, listScorePlayer),
         KESTRUNE_FIELD(GameManager, listScoreEnemy),
         KESTRUNE_FIELD(GameManager, listStage),
         KESTRUNE_FIELD(GameManager, isHandleEnd),
         KESTRUNE_FIELD(GameManager, onceTime1),
         KESTRUNE_FIELD(GameManager, onceTimeScore),
         KESTRUNE_FIELD(GameManager, onceTimeElo),
         KESTRUNE_FIELD(GameManager, timeEnd),
         KESTRUNE_FIELD(GameManager, runningSoundPlayer),
         KESTRUNE_FIELD(GameManager, runningSoundEnemy),
         KESTRUNE_FIELD(GameManager, listCommandList),
         KESTRUNE_FIELD(GameManager, commandListPanel),
         KESTRUNE_FIELD(GameManager, commandList),
         KESTRUNE_FIELD(GameManager, statusNetworkText),
         KESTRUNE_FIELD(GameManager, timeSearchingForPlayer),
         KESTRUNE_FIELD(GameManager, onceTime2),
         KESTRUNE_FIELD(GameManager, onceTime3),
         KESTRUNE_FIELD(GameManager, timeSearchingText),
         KESTRUNE_FIELD(GameManager, timeSearching),
         KESTRUNE_FIELD(GameManager, namePlayerText),
         KESTRUNE_FIELD(GameManager, nameEnemyText),
         KESTRUNE_FIELD(GameManager, tutorial),
         KESTRUNE_FIELD(GameManager, hudGO),
         KESTRUNE_FIELD(GameManager, buttonPanelGO),
         KESTRUNE_FIELD(GameManager, dpadGO),
         KESTRUNE_FIELD(GameManager, buttonBackGO),
         KESTRUNE_FIELD(GameManager, networkView),
         KESTRUNE_FIELD(GameManager, countReady)},
        {Operation("HandleScoreUI", &GameManager::HandleScoreUI), Operation("ResumeGame", &GameManager::ResumeGame),
         Operation("SetStage", &GameManager::SetStage), Operation("SetCountReady", &GameManager::SetCountReady),
         Operation("ExitGame", &GameManager::ExitGame), Operation("ShowCommandList", &GameManager::ShowCommandList)});
    return t;
}

// Gives null when there is no current world or no controller has registered in it, so callers must
// check.
GameManager* GameManager::Instance() {
    World* w = World::Current();
    return w ? w->GetInstance<GameManager>() : nullptr;
}

void GameManager::UseStageLook() {
    // idStage indexes listProfile as well as listStage, so the two lists must keep the same order.
    // An index without a profile leaves the current look in place.
    if (postProcessVolume && idStage >= 0 && size_t(idStage) < listProfile.size())
        postProcessVolume->profile = listProfile[size_t(idStage)];
}

void GameManager::UseSkillLook() {
    if (postProcessVolume) postProcessVolume->profile = skillProfile;
}

CameraFollow* GameManager::FightCamera() const {
    // cameraFollow is filled in Start; the lookup through mainCamera serves callers that come
    // earlier.
    if (cameraFollow) return cameraFollow.Get();
    return mainCamera ? mainCamera->GetComponent<CameraFollow>() : nullptr;
}

// ---------------------------------------------------------------- set-up

void GameManager::Awake() {
    // Registration comes before set-up, so GetInstance<GameManager> already finds this controller
    // while the fighters and the stage are being made. CameraFollow::Start and the debug overlay
    // look it up that way.
    world().SetInstance(this);
    networkView = GetComponent<NetworkView>();
    if (statusNetwork == StatusNetwork::Offline) SetUpOffline();
    else SetUpOnline();
}

// The order matters: the stored score is settled before the marks are drawn, the mode before the
// opponent and stage are picked from it, and the opponent is built before its level or training
// state is set.
void GameManager::SetUpOffline() {
    World& w = world();
    GamePrefs prefs(w);
    int character = prefs.MainIDSkin(int(listPlayer.size()));

    // The scene carries a command list for each character; only the one at the chosen index is
    // kept, for ShowCommandList to open later.
    for (size_t i = 0; i < listCommandList.size(); ++i) {
        if (int(i) == character) commandList = listCommandList[i];
        else w.Destroy(listCommandList[i].Get());
    }

    if (character < int(listPlayer.size())) {
        if (GameObject* made = InstantiateAtOwnPose(w, listPlayer[size_t(character)])) {
            player = made->GetComponent<Player>();
            if (!player) w.log.Error("GameManager: template \"" + made->name + "\" has no Player");
        }
    }
    // A match already decided cannot go on (a direct load after one; the online round leaves a 2):
    // this fight starts a new one.
    if (prefs.ScorePlayer() >= kRoundsToWin || prefs.ScoreEnemy() >= kRoundsToWin) {
        w.log.Info("GameManager: the stored match is over (" + std::to_string(prefs.ScorePlayer()) + "-" +
                   std::to_string(prefs.ScoreEnemy()) + "); a new one starts");
        prefs.SetScorePlayer(0);
        prefs.SetScoreEnemy(0);
    }
    HandleScoreUI();

    std::string mode = prefs.ModeGame();
    // The offline fight reached with another mode saved (a direct load after an online match) is a
    // match against the computer: without it there would be no opponent to fight.
    if (mode != pref::kModeArcade && mode != pref::kModeVersusComputer && mode != pref::kModeTraining) {
        w.log.Info("GameManager: \"ModeGame\" was \"" + mode + "\"; the offline fight sets \"" +
                   pref::kModeVersusComputer + "\"");
        prefs.SetModeGame(pref::kModeVersusComputer);
        mode = pref::kModeVersusComputer;
    }
    int opponentCount = int(listEnemy.size());
    // -1 stands for no choice. It fails the range checks below, so no opponent is built or no
    // stage is touched, and the later steps test enemy before using it.
    int opponent = -1;
    int stageKey = -1;
    if (mode == pref::kModeArcade) {
        // In Arcade the ladder step selects both the opponent and the stage, and SetComputerLevel
        // reads the same step again for the level, so all three belong to one fight.
        int n = prefs.TotalGame();
        opponent = prefs.EnemyAt(n, opponentCount);
        stageKey = prefs.StageAt(n, int(listStage.size()));
    } else if (mode == pref::kModeVersusComputer || mode == pref::kModeTraining) {
        opponent = prefs.Enemy(opponentCount);
        stageKey = prefs.Stage(int(listStage.size()));
    }
    if (opponent >= 0 && opponent < opponentCount) {
        if (GameObject* made = InstantiateAtOwnPose(w, listEnemy[size_t(opponent)])) {
            enemy = made->GetComponent<Enemy>();
            if (!enemy) w.log.Error("GameManager: template \"" + made->name + "\" has no Enemy");
        }
    }
    if (stageKey >= 0) ChooseStage(stageKey);

    SetComputerLevel(mode);
    SetUpTraining(mode == pref::kModeTraining, character);
}

void GameManager::SetComputerLevel(const std::string& mode) {
    // Training passes through without effect, since neither mode below matches; SetUpTraining then
    // turns the computer off.
    if (!enemy) return;
    GamePrefs prefs(world());
    if (mode == pref::kModeArcade) SetUpComputerOpponent(enemy->gameObject(), true, ArcadeLevel(prefs.TotalGame()));
    else if (mode == pref::kModeVersusComputer)
        SetUpComputerOpponent(enemy->gameObject(), true, VersusLevel(prefs.LevelAI()));
}

void GameManager::ChooseStage(int key) { ShowStage(key, true); }

// Walks the whole list rather than jumping to the key, because the other stages have to be removed
// or hidden too. If no stage sits at the key, idStage and the look stay unchanged while the others
// still go.
void GameManager::ShowStage(int key, bool destroyOthers) {
    for (size_t i = 0; i < listStage.size(); ++i) {
        GameObject* stage = listStage[i].Get();
        if (!stage) continue;
        if (int(i) != key) {
            // Destroying suits a choice that is final, as in ChooseStage. Hiding keeps the stage
            // in the list, so a later call with another key can still show it.
            if (destroyOthers) world().Destroy(stage);
            else stage->SetActive(false);
            continue;
        }
        stage->SetActive(true);
        idStage = int(i);
        UseStageLook();
    }
}

void GameManager::SetUpTraining(bool training, int character) {
    if (!training) {
        // Outside training the tutorial is not needed at all, so the whole object goes and the
        // clock and the computer keep their settings.
        world().Destroy(tutorial.Get());
        return;
    }
    if (tutorial) {
        tutorial->SetActive(true);
        // This is a separate copy of the child list, so destroying pages inside the loop cannot
        // disturb the iteration. Only the page at the character's index stays.
        std::vector<GameObject*> pages = tutorial->children();
        for (size_t i = 0; i < pages.size(); ++i) {
            if (int(i) == character) pages[i]->SetActive(true);
            else world().Destroy(pages[i]);
        }
    }
    // Passing no level switches the computer off and leaves its stored level alone.
    if (enemy) SetUpComputerOpponent(enemy->gameObject(), false, std::nullopt);
    timeGameplay = kTrainingTime;
}

void GameManager::Start() {
    if (statusNetwork == StatusNetwork::Offline) {
        if (player) animatorPlayer = player->animator;
        if (enemy) animatorEnemy = enemy->animator;
    }
    // RunAnnouncements uses this reference directly, without the fallback in FightCamera, so it
    // must be set here for the opening to be released.
    if (mainCamera) cameraFollow = mainCamera->GetComponent<CameraFollow>();
    countHitPlayerText = TextOnChild(countHitPlayer, 1);
    countHitEnemyText = TextOnChild(countHitEnemy, 1);
}

// ---------------------------------------------------------------- every frame

void GameManager::Update() {
    // The steps run in this order so that a round started by the announcements is counted by the
    // clock in the same frame, and a clock that runs out reaches HandleEnd without waiting for the
    // next one.
    if (statusNetwork == StatusNetwork::Offline) RunAnnouncements();
    else RunOnlineStates();
    RunClock();
    if (statusGame == StatusGame::End) HandleEnd();
}

void GameManager::RunAnnouncements() {
    // Time is summed per frame and compared with fixed windows: at 3.0 s the title reads "READY",
    // at 4.2 s "FIGHT!!!", at 4.8 s it is hidden, and from 5.0 s on nothing here runs. The
    // branches repeat on each frame of their window, so what they do must bear repetition.
    timeStart += world().time.deltaTime;
    float t = timeStart;
    if (t < kReadyAt || t >= kAnnouncementsOver) return;
    // A knock-out inside the "FIGHT!!!" window ends the round for good: the announcements no
    // longer touch the state or the title, which now shows the result.
    if (statusGame == StatusGame::End) return;
    if (t < kFightAt) {
        SetShown(titleGO.Get(), true);
        if (titleText) titleText->text = "READY";
    } else if (t < kHideTitleAt) {
        if (titleText) titleText->text = "FIGHT!!!";
        statusGame = StatusGame::Playing;
        if (cameraFollow) cameraFollow->isReadyCamera = false;  // the fighters and the computer go
    } else {
        SetShown(titleGO.Get(), false);
    }
}

void GameManager::RunClock() {
    GamePrefs prefs(world());
    if (timeGameplay >= 0 && statusGame == StatusGame::Playing && !prefs.IsMode(pref::kModeTraining))
        timeGameplay -= world().time.deltaTime;
    // This test stands outside the condition above, so it applies in any state and mode: a
    // timeGameplay that is zero from the start ends the round on the first frame. Once at zero,
    // the state is set to End again on each frame.
    if (timeGameplay <= 0) {
        timeGameplay = 0;
        statusGame = StatusGame::End;
        if (timeText) timeText->text = "0";
    } else if (timeText) {
        // The cast drops the fraction, so 98.9 shows as 98, and the last second already shows 0
        // while the round is still being played.
        timeText->text = std::to_string(int(timeGameplay));
    }
}

void GameManager::HandleEnd() {
    // HandleEnd runs on each frame of the End state, but DecideTimeOut clears onceTime1, so the
    // score is raised only once. With isHandleEnd false, the time-out decision is skipped and only
    // the wait below runs.
    if (isHandleEnd && onceTime1) DecideTimeOut();
    timeEnd += world().time.deltaTime;
    if (timeEnd > kNextSceneAfter) {
        ChooseNextScene();
        timeEnd = 0;  // still here three seconds later: decide again
    }
}

void GameManager::DecideTimeOut() {
    GamePrefs prefs(world());
    SetShown(titleGO.Get(), true);
    // A missing fighter or status counts as 0 HP, so the comparison still gives a result: 40
    // against a missing opponent is a win.
    float localHP = player && player->statusCharacter ? player->statusCharacter->currentHP : 0;
    float opponentHP = enemy && enemy->statusCharacter ? enemy->statusCharacter->currentHP : 0;
    bool online = statusNetwork == StatusNetwork::Online;
    // A tie goes to the local player; online both phones are local players, so there it goes to
    // the room's first seat and the two phones agree on the result.
    bool won = localHP > opponentHP || (localHP == opponentHP && (!online || OwnSeat() != 1));
    if (won) {
        if (titleText) titleText->text = "WIN!";
        if (animatorEnemy) animatorEnemy->Play("Die", 0, 0);
        // The score is kept in the preferences rather than in this object, because the next round
        // loads the scene again; SetUpOffline and ChooseNextScene read it from there.
        prefs.SetScorePlayer(prefs.ScorePlayer() + 1);
    } else {
        if (titleText) titleText->text = online ? "LOSE!" : "LOSE";
        prefs.SetScoreEnemy(prefs.ScoreEnemy() + 1);
        if (animatorPlayer) animatorPlayer->Play("Die", 0, 0);
    }
    if (online) {
        SetShown(eloGO.Get(), true);
        ChangeElo(won ? kEloWin : kEloLoss);
    }
    // A fighter falling after the clock ran out (a late blow from the other phone) does not count
    // the round a second time.
    onceTimeScore = false;
    // The marks are redrawn from the stored score, so this has to come after the change above.
    HandleScoreUI();
    onceTime1 = false;
}

// Decides from the stored score and mode. In Arcade, 2-1 at step 5 leads to "ReadyGame" and at
// step 12 to "Victory"; 1-1 offline loads "Gameplay" for another round; two rounds for the enemy
// lead to the main menu.
void GameManager::ChooseNextScene() {
    if (Advertising* ads = world().GetInstance<Advertising>()) ads->ShowInterstitial();
    GamePrefs prefs(world());
    Menu* menu = world().GetInstance<Menu>();
    // The callers pass string literals, whose storage lasts for the whole program, so the pointer
    // stays valid however long the fade takes.
    auto fadeTo = [&](const char* scene) {
        if (menu) StartCoroutine(menu->TranstationEndScene(1, scene));
        else world().LoadScene(scene);  // a scene without its menu controller still moves on
    };
    auto toMainMenu = [&] {
        if (menu) menu->ReturnMainMenuNoAds();
        else world().LoadScene("Menu");
    };
    std::string mode = prefs.ModeGame();
    // Both results are read before any branch acts, so the three cases below judge the same score.
    bool playerWon = prefs.ScorePlayer() >= kRoundsToWin;
    bool enemyWon = prefs.ScoreEnemy() >= kRoundsToWin;
    if (playerWon) {
        prefs.SetCountRateGame(prefs.CountRateGame() + 1);
        if (mode == pref::kModeArcade) fadeTo(prefs.TotalGame() < kLadderLength ? "ReadyGame" : "Victory");
        else if (mode == pref::kModeVersusComputer || mode == pref::kModeMultiplayer) toMainMenu();
    }
    if (enemyWon) {
        prefs.SetCountRateGame(prefs.CountRateGame() + 1);
        toMainMenu();
    }
    // One round decides online: a round there that ended without a winner goes back to the menu.
    if (!playerWon && !enemyWon) {
        if (statusNetwork == StatusNetwork::Online) toMainMenu();
        else fadeTo("Gameplay");
    }
}

// ---------------------------------------------------------------- operations

int GameManager::OwnSeat() const {
    const OnlineRoomManager* room = world().GetInstance<OnlineRoomManager>();
    if (!room || !player) return -1;
    // The seat is the index in the room's list whose entry is this very player object. -1 covers
    // no room, no local player and a player not yet listed; DecideTimeOut gives a tie away only
    // for seat 1.
    for (size_t i = 0; i < room->listPlayer.size(); ++i)
        if (room->listPlayer[i].Get() == player.Get()) return int(i);
    return -1;
}

void GameManager::ChangeElo(int change) {
    // onceTimeElo allows one rating change per controller. A second call, for instance when both a
    // knock-out and the clock report the result, is logged and dropped.
    if (!onceTimeElo) {
        world().log.Info("GameManager: the match's rating change is already made; " + std::to_string(change) +
                         " not applied");
        return;
    }
    onceTimeElo = false;
    GamePrefs prefs(world());
    prefs.SetElo(prefs.Elo() + change);
    // to_string writes the minus sign itself but no plus, so only gains need one: 15 becomes "+15"
    // and -10 stays "-10".
    const std::string shown = change > 0 ? "+" + std::to_string(change) : std::to_string(change);
    if (eloText) eloText->text = "ELO: " + std::to_string(prefs.Elo()) + " [" + shown + "]";
}

void GameManager::HandleScoreUI() {
    GamePrefs prefs(world());
    ShowMarks(listScorePlayer, prefs.ScorePlayer());
    ShowMarks(listScoreEnemy, prefs.ScoreEnemy());
}

// The flag only chooses whether a missing sound manager is logged; the click is skipped either
// way.
void GameManager::PlayClick(bool onlyWhenPresent) {
    SoundManager* sound = world().GetInstance<SoundManager>();
    if (sound) sound->PlayClickRight();
    else if (!onlyWhenPresent) world().log.Warning("GameManager: no sound manager for the click");
}

void GameManager::ResumeGame() {
    PlayClick(true);
    if (Menu* menu = world().GetInstance<Menu>()) SetShown(menu->panelExitGame.Get(), false);
    // The sequence belongs to this controller rather than to the panel just hidden, so hiding the
    // panel does not cut it short.
    StartCoroutine(ReturnTimeScaleNormal());
}

void GameManager::ExitGame() {
    NetworkClient& network = world().network();
    // The connection is closed before the scene changes, and only when there is one, so leaving an
    // offline fight goes straight on.
    if (network.IsConnected()) network.Disconnect();
    PlayClick(false);
    world().LoadScene("Menu");
    // The time scale belongs to the world, not to this object, so an exit from a paused fight has
    // to put it back as well.
    StartCoroutine(ReturnTimeScaleNormal());
}

void GameManager::ShowCommandList() {
    SetShown(commandListPanel.Get(), true);
    // The panel and the character's own list are separate objects and both must be shown; either
    // may be missing, which SetShown tolerates.
    SetShown(commandList.Get(), true);
    PlayClick(false);
}

std::string GameManager::GetConnectingDots() const {
    // Three steps a second, wrapped at four, give 0 to 3 dots in a cycle of 4/3 s. At 2.5 s, 7.5
    // wraps to 3.5 and is floored to 3 dots.
    int n = int(std::floor(std::fmod(world().time.timeSinceLevelLoad * 3.0, 4.0)));
    std::string dots;
    for (int i = 0; i < n; ++i) dots += " .";
    return dots;
}

Sequence GameManager::ReturnTimeScaleNormal() {
    World& w = world();
    // The scale is tested again a frame after it was set, so if something else changes it in
    // between it is set once more. The exact comparison works because the value assigned is
    // exactly 1.
    while (w.time.timeScale != 1) {
        w.time.timeScale = 1;
        co_await NextFrame{};
    }
    co_await NextFrame{};
}

}  // namespace kestrune
