// Matchmaking: one connect attempt, join at random by key, else create the room.
#include "online/random_match_connector.h"

#include <charconv>

#include "platform/network_client.h"
#include "platform/reflect.h"
#include "platform/world.h"
#include "state/game_prefs.h"

namespace kestrune {

// Start prepares the room size and the matchmaking key, Update opens the connection, and the rest
// is driven by network callbacks. Being connected leads to a random join, and a failed join leads
// to creating a room with the same key and size. The key passes between these steps through the
// saved preferences, so Start has to store it first.
const TypeInfo& RandomMatchConnector::StaticType() {
    static const TypeInfo t = DefineType<RandomMatchConnector, Behaviour>(
        "RandomMatchConnector",
        {KESTRUNE_FIELD(RandomMatchConnector, AutoConnect), KESTRUNE_FIELD(RandomMatchConnector, Version),
         KESTRUNE_FIELD(RandomMatchConnector, ConnectInUpdate), KESTRUNE_FIELD(RandomMatchConnector, sizeRoom)});
    return t;
}

// Type 3 and size 2 give "KestruneTypeGame3SizeRoom2". Phones meet only when their keys are equal,
// so any change here separates old and new builds.
std::string RandomMatchConnector::MatchmakingKey(int typeGame, int sizeRoom) {
    return "KestruneTypeGame" + std::to_string(typeGame) + "SizeRoom" + std::to_string(sizeRoom);
}

// Version 1 in scene 4 gives "1.4". The cast keeps the low 8 bits, so 256 would read as 0.
std::string RandomMatchConnector::VersionString() const {
    return std::to_string(std::uint8_t(Version)) + "." + std::to_string(world().activeSceneBuildIndex());
}

// The room size travels as an unsigned 8-bit number read through its decimal text; a size that
// does not fit is the service's "no limit" (0), with a line in the log.
std::uint8_t RandomMatchConnector::RoomSize() const {
    std::string text = std::to_string(sizeRoom);
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A negative size fails to parse as unsigned, and 300 parses but exceeds 255; both end as 0.
    if (ec != std::errc() || value > 255) {
        world().log.Warning("RandomMatchConnector: room size " + text + " does not fit; the service's limit applies");
        return 0;
    }
    return std::uint8_t(value);
}

void RandomMatchConnector::Start() {
    GamePrefs prefs(world());
    sizeRoom = prefs.SizeRoom();
    prefs.SetModeGame2(MatchmakingKey(prefs.TypeGame(), sizeRoom));
    world().network().settings.autoJoinLobby = false;
}

void RandomMatchConnector::Update() {
    NetworkClient& network = world().network();
    if (!ConnectInUpdate || !AutoConnect || network.IsConnected()) return;
    world().log.Info("RandomMatchConnector: the scene has loaded; connecting to the room service");
    // Cleared before the request, so a failed attempt is not repeated on the next frame.
    ConnectInUpdate = false;
    network.ConnectUsingSettings(VersionString());
}

void RandomMatchConnector::OnConnectedToMaster() {
    world().log.Info("RandomMatchConnector: connected to the room service; joining a random room");
    std::string key = GamePrefs(world()).ModeGame2();
    world().network().JoinRandomRoom({{key, key}}, RoomSize());
}

void RandomMatchConnector::OnJoinRandomFailed(RoomRequestFailure, const std::string&) {
    world().log.Info("RandomMatchConnector: no room was available; creating one");
    std::string key = GamePrefs(world()).ModeGame2();
    RoomOptions options;
    options.maxPlayers = RoomSize();
    // The key must be listed for the lobby, or the random join of another phone could not match on
    // it.
    options.propertiesListedInLobby = {key};
    options.customProperties = {{key, key}};
    world().network().CreateRoom("", options);
}

void RandomMatchConnector::OnFailedToConnect(DisconnectCause cause) {
    world().log.Error(std::string("Cause: ") + DisconnectCauseName(cause));
}

void RandomMatchConnector::OnJoinedRoom() { world().log.Info("RandomMatchConnector: now in a room"); }

}  // namespace kestrune
