// RandomMatchConnector: on the online fight scene's first frame, connects once to the room service
// with the version "Version.buildIndex", then joins a random room carrying this game's matchmaking
// key ("ModeGame2") or, when none is open, creates one with that key listed for the lobby.
// Depends on the engine's network client and the saved preferences.
#pragma once

#include <cstdint>
#include <string>

#include "platform/behaviour.h"
#include "platform/network_callbacks.h"

namespace kestrune {

class RandomMatchConnector : public Behaviour, public NetworkCallbacks {
    KESTRUNE_COMPONENT(RandomMatchConnector)
public:
    bool AutoConnect = true;
    int Version = 1;  // 0..255
    bool ConnectInUpdate = true;
    int sizeRoom = 2;

    // "KestruneTypeGame" + TypeGame + "SizeRoom" + SizeRoom.
    static std::string MatchmakingKey(int typeGame, int sizeRoom);
    // "Version" "." build index.
    std::string VersionString() const;

    void Start() override;
    void Update() override;

    void OnConnectedToMaster() override;
    void OnJoinedLobby() override {}
    void OnJoinRandomFailed(RoomRequestFailure code, const std::string& message) override;
    void OnFailedToConnect(DisconnectCause cause) override;
    void OnJoinedRoom() override;

private:
    std::uint8_t RoomSize() const;
};

}  // namespace kestrune
