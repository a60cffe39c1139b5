// The multiplayer client the game talks to (World::network()): connection, rooms, network objects
// from template names, remote calls by name and state streams, polled at the start of every frame
// so events, calls and records reach behaviours on the main thread.
// Depends on network_settings.h, network_state.h, network_view.h; rooms::Client (kestrune_rooms).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/network_settings.h"
#include "platform/network_state.h"
#include "platform/network_view.h"
#include "platform/object.h"
#include "platform/value.h"

namespace kestrune {

namespace rooms {
class Client;
struct Event;
}  // namespace rooms

class GameObject;
class NetworkRelayFinder;
class World;

class NetworkClient {
public:
    explicit NetworkClient(World& world);
    ~NetworkClient();
    NetworkClient(const NetworkClient&) = delete;
    NetworkClient& operator=(const NetworkClient&) = delete;

    // Read when connecting (the rates every frame).
    NetworkSettings settings;

    // ---- connection ----
    // Connects with this version string (stored in the settings). The outcome comes as
    // OnConnectedToMaster or OnFailedToConnect at a later Poll. False, with a log line, when it
    // cannot even start (already connecting, a version the service would refuse).
    bool ConnectUsingSettings(const std::string& gameVersion);
    bool Connect();
    // Leaves at once; OnDisconnected(ClientDisconnect) follows at the next Poll (OnFailedToConnect
    // while still connecting). Copies of other players' objects go; this client's own stay.
    void Disconnect();
    bool IsConnected() const;  // in the service, in a room or not
    bool InRoom() const;
    bool IsMasterClient() const;
    ConnectionState connectionState() const;
    int GetPing() const;  // round-trip time in ms, 0 until known

    // ---- rooms ----
    // The outcome comes as OnJoinedRoom or OnJoinRandomFailed.
    bool JoinRandomRoom(const std::map<std::string, std::string>& expectedProperties, std::uint8_t expectedMaxPlayers);
    // The server names every room: `name` must be empty. OnJoinedRoom or OnCreateRoomFailed follows.
    bool CreateRoom(const std::string& name, const RoomOptions& options);
    bool CloseCurrentRoom();  // no further joins
    int PlayerCount() const;
    // The actor numbers of the room's players, this client's included. The service numbers players
    // in their order of entry and never reuses a number, so every client sorts them the same way.
    std::vector<int> PlayerActors() const;
    int localActorNumber() const;  // 0 outside a room
    int masterActorNumber() const;

    // ---- network objects ----
    // Builds the registered template here with a NetworkView (a new view id, this client its
    // owner) and has the service build the same template with the same view id on every other
    // client in the room and on later joiners. Only interest group 0 exists. Null, with a log
    // line, when not in a room or refused.
    GameObject* Instantiate(const std::string& templateName, Vector3 position, Quaternion rotation, int group = 0);

    void Poll();

    // ---- used by NetworkView ----
    bool SendCall(NetworkView& view, const std::string& method, RpcTarget target, const std::vector<Value>& args);
    bool SceneObjectsAreMine() const;  // scene objects belong to the master client
    // The object of this view id here, or null (ids from the network are never trusted).
    NetworkView* FindView(int viewID);

private:
    enum class Phase { Idle, FindingRelay, Online, Offline };

    void Handle(const rooms::Event& e);
    void OnObjectCreated(const rooms::Event& e);
    void OnObjectDestroyed(int viewID);
    void OnRemoteCall(const rooms::Event& e);
    void OnStateRecord(const rooms::Event& e);
    void OnPlayerLeft(int actor);
    void OnLeftRoom();
    void AdvanceRelayFinder();
    void StreamStates(float unscaledDeltaTime);
    void WriteState(NetworkView& view);
    // Builds a template with its NetworkView filled in before any behaviour of it wakes.
    GameObject* BuildNetworkObject(const std::string& templateName, Vector3 position, Quaternion rotation, int viewID,
                                   int ownerActor, bool mine);
    // Runs `method` on the behaviours of the view's object that declare it, if the arguments fit
    // all of them; otherwise one log line. `source` says where the call came from, for the line.
    bool RunCall(NetworkView& view, const std::string& method, const std::vector<Value>& args,
                 const std::string& source);
    void RefreshSceneViews();
    void QueueLocal(const rooms::Event& e);
    void LogDrop(const std::string& line);
    void LogStateProblemOnce(int viewID, const std::string& line);
    template <class Fn>
    void Notify(Fn&& fn);

    World& world_;
    std::unique_ptr<rooms::Client> client_;
    std::unique_ptr<NetworkRelayFinder> relayFinder_;
    Phase phase_ = Phase::Idle;
    std::uint64_t generation_ = 0;  // bumped by Connect and Disconnect: a batch of an old session stops
    bool inLobby_ = false;

    // Offline mode: a room of one on this machine.
    ConnectionState offlineState_ = ConnectionState::Disconnected;
    int offlineNextView_ = 1;
    std::vector<rooms::Event> localEvents_;  // delivered at the next Poll, before the service's

    std::map<int, Ref<NetworkView>> views_;       // players' objects here: own ones and copies
    std::map<int, Ref<NetworkView>> sceneViews_;  // found in the scene
    std::string sceneViewsScene_;                 // the scene they were found in
    int sceneViewsFrame_ = -1;                    // the frame they were looked for
    std::set<int> duplicateSceneViewsLogged_;
    std::set<int> stateProblemsLogged_;
    static constexpr int kMaxDropLines = 100;
    int dropsLogged_ = 0;
    double serializeClock_ = 0;
    double sendClock_ = 0;
};

}  // namespace kestrune
