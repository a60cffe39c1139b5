// The match controller online: set-up without fighters (each phone makes its own), the states
// before the fight, the ready handshake, the departure check, the room's stage and the quit penalty.
#include <cmath>
#include <cstdio>

#include "fighters/fight_rules.h"
#include "fighters/player.h"
#include "frontend/menu.h"
#include "frontend/sound_manager.h"
#include "match/announcement_times.h"
#include "match/camera_follow.h"
#include "match/game_manager.h"
#include "online/network_status_label.h"
#include "online/online_room_manager.h"
#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/game_object.h"
#include "platform/network_client.h"
#include "platform/network_state.h"
#include "platform/network_view.h"
#include "platform/text.h"
#include "platform/world.h"
#include "state/game_prefs.h"
#include "state/pref_keys.h"

namespace kestrune {

namespace {

constexpr float kEndFieldOfView = 55;

}  // namespace

std::string GameManager::SearchingClock(float seconds) {
    int whole = seconds > 0 ? int(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
    return text;
}

void GameManager::SetUpOnline() {
    World& w = world();
    GamePrefs prefs(w);
    // The online fight is always the online mode, however the scene was reached (a direct load keeps
    // the last mode played): the clock, the Training floor and the next scene all read it.
    if (!prefs.IsMode(pref::kModeMultiplayer)) {
        w.log.Info("GameManager: \"ModeGame\" was \"" + prefs.ModeGame() + "\"; the online fight sets \"" +
                   pref::kModeMultiplayer + "\"");
        prefs.SetModeGame(pref::kModeMultiplayer);
    }
    int character = prefs.MainIDSkin(int(listCommandList.size()));
    for (size_t i = 0; i < listCommandList.size(); ++i) {
        if (int(i) == character) commandList = listCommandList[i];
        else w.Destroy(listCommandList[i].Get());
    }
    // One round decides an online match.
    prefs.SetScorePlayer(1);
    prefs.SetScoreEnemy(1);
    HandleScoreUI();
    SetShown(hudGO.Get(), false);
    SetShown(buttonPanelGO.Get(), false);
    // The room's stage may still replace this one, so the others are only hidden.
    ShowStage(prefs.Stage(int(listStage.size())), false);
    w.Destroy(tutorial.Get());
}

void GameManager::RunOnlineStates() {
    World& w = world();
    Menu* menu = w.GetInstance<Menu>();
    auto backKey = [&] {
        if (!w.input.GetKeyDown(KeyCode::Escape)) return;
        if (menu) SetShown(menu->panelExitGame.Get(), true);
        PlayClick(true);
    };
    switch (statusGame) {
        case StatusGame::Nothing: backKey(); break;
        case StatusGame::SearchingForPlayer: {
            backKey();
            if (!w.network().InRoom()) {
                StopSearching();
                break;
            }
            timeSearching += w.time.deltaTime;
            if (timeSearchingText) timeSearchingText->text = SearchingClock(timeSearching);
            OnlineRoomManager* room = w.GetInstance<OnlineRoomManager>();
            int seated = room ? room->countPlayer : 0;
            if (statusNetworkText)
                statusNetworkText->text = "SEARCHING FOR PLAYER [" + std::to_string(seated) + "/" +
                                          std::to_string(GamePrefs(w).SizeRoom()) + "]" + GetConnectingDots();
            break;
        }
        case StatusGame::Start:
            if (onceTime2) StartOnlineRound();
            break;
        case StatusGame::Playing: RunOnlinePlaying(); break;
        case StatusGame::End: break;
    }
}

void GameManager::StopSearching() {
    World& w = world();
    // Out of the room no one can come: the connection state shows again, as before the room was
    // entered, and the exit panel is the way out (the connector makes one attempt per scene).
    w.log.Warning("GameManager: this phone left the room while searching (" +
                  NetworkStatusLabel::SpacedName(ConnectionStateName(w.network().connectionState())) + ")");
    SetShown(timeSearchingForPlayer.Get(), false);
    if (statusNetworkText)
        if (auto* label = statusNetworkText->GetComponent<NetworkStatusLabel>()) label->SetEnabled(true);
    statusGame = StatusGame::Nothing;
}

void GameManager::StartOnlineRound() {
    World& w = world();
    Menu* menu = w.GetInstance<Menu>();
    if (menu && menu->panelExitGame && menu->panelExitGame->activeSelf()) ResumeGame();
    // What was opened from the exit panel while searching closes with it: the round starts uncovered,
    // and an open panel would keep the keys from the fighter.
    SetShown(commandListPanel.Get(), false);
    if (menu) SetShown(menu->panelSetting.Get(), false);
    SetShown(timeSearchingForPlayer.Get(), false);
    SetShown(buttonBackGO.Get(), false);
    SetShown(titleGO.Get(), false);
    titleGO = titleGO2;
    titleText = titleText2;
    SetShown(hudGO.Get(), true);
    w.network().CloseCurrentRoom();
    statusGame = StatusGame::Playing;
    if (CameraFollow* camera = FightCamera(); camera && camera->animator) camera->animator->SetEnabled(true);
    if (menu) StartCoroutine(menu->TranstationStartScene(1));
    onceTime2 = false;
}

void GameManager::RunOnlinePlaying() {
    World& w = world();
    timeStart += w.time.deltaTime;
    float t = timeStart;
    if (t < kReadyAt) {
        if (statusNetworkText && statusNetworkText->gameObject().parent())
            SetShown(statusNetworkText->gameObject().parent(), false);
    } else if (t < kFightAt) {
        SetShown(titleGO.Get(), true);
        if (titleText) titleText->text = "READY";
    } else if (t < kHideTitleAt) {
        if (titleText) titleText->text = "FIGHT!!!";
    } else if (t < kAnnouncementsOver) {
        SetShown(titleGO.Get(), false);
    } else if (onceTime3) {
        SetCountReady_RPC();
        onceTime3 = false;
    }
    // Both phones have shown their announcements: the fight starts here.
    if (countReady > 1)
        if (CameraFollow* camera = FightCamera()) camera->isReadyCamera = false;
    CheckDeparture();
}

void GameManager::CheckDeparture() {
    // Out of the room, every copy is gone with it: that says nothing about the other player.
    if (!world().network().InRoom()) {
        EndWithoutRoom();
        return;
    }
    OnlineRoomManager* room = world().GetInstance<OnlineRoomManager>();
    if (!room) return;
    std::vector<Ref<Player>>& seats = room->listPlayer;
    for (auto it = seats.begin(); it != seats.end(); ++it) {
        if (it->Get()) continue;
        seats.erase(it);  // the service removed a leaver's fighter: one entry a frame
        break;
    }
    if (seats.size() != 1) return;
    // The opponent has left: the local player wins.
    GiveBackTheViewOfACinematicCutShort();
    GamePrefs prefs(world());
    if (CameraFollow* camera = FightCamera()) camera->SetEnabled(false);
    ChangeElo(kEloWin);
    SetShown(eloGO.Get(), true);
    SetShown(titleGO.Get(), true);
    if (titleText) titleText->text = "WIN!";
    prefs.SetScorePlayer(2);
    if (mainCamera)
        if (Camera* camera = mainCamera->GetComponent<Camera>()) camera->fieldOfView = kEndFieldOfView;
    world().time.timeScale = 1;
    isHandleEnd = false;
    statusGame = StatusGame::End;
}

void GameManager::EndWithoutRoom() {
    World& w = world();
    std::string state = NetworkStatusLabel::SpacedName(ConnectionStateName(w.network().connectionState()));
    w.log.Warning("GameManager: this phone left the room during the round (" + state +
                  "); the round ends without a result");
    SetShown(titleGO.Get(), false);
    if (statusNetworkText) {
        statusNetworkText->text = state;
        SetShown(statusNetworkText->gameObject().parent(), true);
    }
    GiveBackTheViewOfACinematicCutShort();
    // No winner, no round counted, no rating change, whatever arrives or runs out later.
    isHandleEnd = false;
    onceTimeScore = false;
    onceTimeElo = false;
    statusGame = StatusGame::End;
}

void GameManager::GiveBackTheViewOfACinematicCutShort() {
    // The other player's copy goes with its owner, also inside its skill's cinematic, whose end then
    // never comes: the main camera, the stage's look and this phone's frozen fighter come back here.
    // This phone's own cinematic ends by its own clip.
    if (!mainCamera || mainCamera->activeSelf() || (player && player->valueCamera != 0)) return;
    mainCamera->SetActive(true);
    UseStageLook();
    if (animatorPlayer) animatorPlayer->speed = 1;
}

void GameManager::SetStage_RPC(int idStage) {
    if (!networkView) {
        world().log.Error("GameManager: no network view; the stage cannot be sent");
        return;
    }
    networkView->RPC("SetStage", RpcTarget::AllBuffered, {Value::Int(idStage)});
}

void GameManager::SetStage(int stage) {
    if (stage < 0 || stage >= int(listStage.size())) {
        world().log.Warning("GameManager: stage " + std::to_string(stage) + " received, but there are " +
                            std::to_string(listStage.size()) + " stages; ignored");
        return;
    }
    ShowStage(stage, true);
}

void GameManager::SetCountReady_RPC() {
    if (!networkView) {
        world().log.Error("GameManager: no network view; the ready message cannot be sent");
        return;
    }
    networkView->RPC("SetCountReady", RpcTarget::All);
}

void GameManager::SetCountReady() { countReady += 1; }

void GameManager::OnApplicationQuit() {
    if (statusNetwork != StatusNetwork::Online) return;
    if (statusGame == StatusGame::Start || statusGame == StatusGame::Playing) {
        GamePrefs prefs(world());
        prefs.SetElo(prefs.Elo() + kEloQuit);
    }
    world().network().Disconnect();
}

}  // namespace kestrune
