// The multiplayer client: the room service's session client in engine terms (objects built from
// templates, calls run through the reflection tables, records read by components, events to
// behaviours), with everything from the network checked before it is used.
// Depends on network_*.h, world.h, rooms/client.h.
#include "platform/network_client.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/behaviour.h"
#include "platform/game_object.h"
#include "platform/internal/network_call.h"
#include "platform/internal/network_conversions.h"
#include "platform/internal/network_relay_finder.h"
#include "platform/network_callbacks.h"
#include "platform/network_state_stream.h"
#include "platform/world.h"
#include "rooms/client.h"
#include "rooms/protocol_limits.h"

namespace kestrune {

// Keeps a multiplayer session and the game world in step, whether the session runs through the
// room service or offline on this machine. Once a frame, queued local events and those from the
// service are handled in order: they create or destroy objects, run calls, apply state records and
// notify behaviours. Afterwards the state of the objects this client owns is written and sent.
// Views of instantiated objects and views of scene objects are held in two separate maps, split by
// id range. A session counter changes with every connect or disconnect, which lets a running batch
// notice that its session has ended.
static_assert(StateStream::kMaxBytes <= rooms::kMaxStateRecordBytes, "a record must fit the service's limit");
static_assert(NetworkView::kMaxSceneViewID == rooms::kViewIdsPerActor - 1, "scene view ids are the service's");

namespace {

constexpr int kOfflineActor = 1;
constexpr int kMaxRate = 100;  // messages or records a second: more is a settings mistake

// Every object of the World, in creation order.
std::vector<GameObject*> AllObjects(const World& world) {
    // The list doubles as the work queue: children are appended while it is walked, so the loop
    // uses an index, which stays valid when the vector grows.
    std::vector<GameObject*> out = world.RootObjects();
    for (size_t i = 0; i < out.size(); ++i)
        for (GameObject* child : out[i]->children()) out.push_back(child);
    // The walk yields objects level by level; sorting by serial restores creation order, which
    // callbacks and the choice between duplicate scene view ids depend on.
    std::sort(out.begin(), out.end(),
              [](const GameObject* a, const GameObject* b) { return a->serial() < b->serial(); });
    return out;
}

std::string Quote(const std::string& s) { return "\"" + EscapeLogText(s) + "\""; }

rooms::Event LocalEvent(rooms::EventKind kind) {
    rooms::Event e;
    e.kind = kind;
    return e;
}

}  // namespace

NetworkClient::NetworkClient(World& world)
    : world_(world), client_(std::make_unique<rooms::Client>()), relayFinder_(std::make_unique<NetworkRelayFinder>()) {
    world_.types.Register(NetworkView::StaticType());
}

NetworkClient::~NetworkClient() {
    // The session ends before the relay is stopped, since the client may be connected to that very
    // relay.
    client_->Disconnect();
    client_.reset();
    relayFinder_.reset();  // stops the embedded relay, if this client started one
}

// ---------------------------------------------------------------- connection

bool NetworkClient::ConnectUsingSettings(const std::string& gameVersion) {
    settings.gameVersion = gameVersion;
    return Connect();
}

bool NetworkClient::Connect() {
    // A client that has been used before may connect again, but only once its last session has
    // reached Disconnected.
    if (phase_ != Phase::Idle && connectionState() != ConnectionState::Disconnected) {
        world_.log.Warning("Network: connect ignored, already " + std::string(ConnectionStateName(connectionState())));
        return false;
    }
    // Marks the start of a new session. A Poll that is in the middle of its events compares this
    // number and drops what belongs to the old one.
    ++generation_;
    inLobby_ = false;
    stateProblemsLogged_.clear();
    if (settings.offlineMode) {
        phase_ = Phase::Offline;
        offlineState_ = ConnectionState::ConnectedToMaster;
        // Queued instead of handled here, so offline callbacks arrive during Poll just as they do
        // with the service.
        QueueLocal(LocalEvent(rooms::EventKind::Connected));
        world_.log.Info("Network: offline mode, a room of one on this machine");
        return true;
    }
    bool started = false;
    // The sources are tried in a fixed order: a hub given in the settings wins over an address,
    // and the relay finder is used only when neither is set.
    if (settings.hub) {
        started = client_->Connect(*settings.hub, settings.gameVersion);
    } else if (!settings.serverAddress.empty()) {
        world_.log.Info("Network: connecting to " + EscapeLogText(settings.serverAddress));
        started = client_->Connect(settings.serverAddress, settings.gameVersion);
    } else {
        if (!relayFinder_->Start(settings.embeddedRelayPort, settings.relayProbeTimeoutMs, settings.embeddedRelay)) {
            world_.log.Error("Network: " + relayFinder_->error());
            phase_ = Phase::Online;
            // The caller gets false at once, and behaviours still hear OnFailedToConnect at the
            // next Poll through this event.
            rooms::Event failed = LocalEvent(rooms::EventKind::ConnectFailed);
            failed.cause = rooms::DisconnectCause::InvalidAddress;
            QueueLocal(failed);
            return false;
        }
        phase_ = Phase::FindingRelay;
        return true;
    }
    // An address that cannot be read also comes back as a failed connect at the next Poll.
    phase_ = Phase::Online;
    if (!started) world_.log.Error("Network: cannot connect: " + EscapeLogText(client_->LastError()));
    return started;
}

void NetworkClient::Disconnect() {
    // Raised before the phase is looked at, so a callback that disconnects stops the rest of the
    // current batch from reaching behaviours.
    ++generation_;
    switch (phase_) {
        case Phase::Idle: return;
        case Phase::FindingRelay: {
            // No session exists yet while the relay is being looked for, so giving up is reported
            // as a failed connect, not as a disconnect.
            relayFinder_->Cancel();
            phase_ = Phase::Online;
            rooms::Event e = LocalEvent(rooms::EventKind::ConnectFailed);
            e.cause = rooms::DisconnectCause::ClientDisconnect;
            QueueLocal(e);
            return;
        }
        case Phase::Offline: {
            // A second call finds the state already changed and queues no second event.
            if (offlineState_ == ConnectionState::Disconnected) return;
            offlineState_ = ConnectionState::Disconnected;
            rooms::Event e = LocalEvent(rooms::EventKind::Disconnected);
            e.cause = rooms::DisconnectCause::ClientDisconnect;
            QueueLocal(e);
            // Copies of other players' objects go at once, while OnDisconnected waits for the next
            // Poll.
            OnLeftRoom();
            return;
        }
        case Phase::Online:
            if (client_->State() == rooms::ConnectionState::Disconnected) return;
            client_->Disconnect();
            OnLeftRoom();
            return;
    }
}

bool NetworkClient::IsConnected() const {
    if (phase_ == Phase::Offline) return offlineState_ != ConnectionState::Disconnected;
    return phase_ == Phase::Online && client_->IsConnected();
}

bool NetworkClient::InRoom() const {
    if (phase_ == Phase::Offline) return offlineState_ == ConnectionState::Joined;
    return phase_ == Phase::Online && client_->InRoom();
}

bool NetworkClient::IsMasterClient() const {
    if (phase_ == Phase::Offline) return InRoom();
    return phase_ == Phase::Online && client_->IsMaster();
}

bool NetworkClient::SceneObjectsAreMine() const { return IsMasterClient(); }

ConnectionState NetworkClient::connectionState() const {
    switch (phase_) {
        case Phase::Idle: return ConnectionState::Disconnected;
        case Phase::FindingRelay: return ConnectionState::FindingRelay;
        case Phase::Offline: return offlineState_;
        case Phase::Online: break;
    }
    ConnectionState s = FromRooms(client_->State());
    // The lobby is only a flag kept here, laid over the service's connected state. It shows in no
    // other state, so a leftover flag cannot hide a joined room.
    if (s == ConnectionState::ConnectedToMaster && inLobby_) return ConnectionState::JoinedLobby;
    return s;
}

int NetworkClient::GetPing() const { return phase_ == Phase::Online ? client_->RoundTripMs() : 0; }

// ---------------------------------------------------------------- rooms

bool NetworkClient::JoinRandomRoom(const std::map<std::string, std::string>& expectedProperties,
                                   std::uint8_t expectedMaxPlayers) {
    // Offline the expected properties and player limit are not compared with anything; the only
    // condition is being connected and not yet in a room.
    if (phase_ == Phase::Offline) {
        if (offlineState_ != ConnectionState::ConnectedToMaster) {
            world_.log.Warning("Network: join needs a connection and no room");
            return false;
        }
        // Offline there is only the room of this machine: joining at random enters it.
        offlineState_ = ConnectionState::Joined;
        rooms::Event e = LocalEvent(rooms::EventKind::JoinedRoom);
        e.actor = kOfflineActor;
        e.is_master = true;
        QueueLocal(e);
        return true;
    }
    if (phase_ != Phase::Online || !client_->JoinRandomRoom(expectedProperties, expectedMaxPlayers)) {
        world_.log.Warning("Network: random join not sent: " +
                           EscapeLogText(phase_ == Phase::Online ? client_->LastError() : "not connected"));
        return false;
    }
    inLobby_ = false;
    return true;
}

bool NetworkClient::CreateRoom(const std::string& name, const RoomOptions& options) {
    if (!name.empty()) {
        world_.log.Warning("Network: room " + Quote(name) + " not created: the service names every room");
        return false;
    }
    // Offline, creating is the same as joining: behaviours hear OnJoinedRoom, and the options have
    // no effect.
    if (phase_ == Phase::Offline) return JoinRandomRoom(options.customProperties, options.maxPlayers);
    rooms::RoomOptions o;
    o.max_players = options.maxPlayers;
    o.custom = options.customProperties;
    o.lobby_properties = options.propertiesListedInLobby;
    o.visible = options.isVisible;
    o.open = options.isOpen;
    if (phase_ != Phase::Online || !client_->CreateRoom(o)) {
        world_.log.Warning("Network: room creation not sent: " +
                           EscapeLogText(phase_ == Phase::Online ? client_->LastError() : "not connected"));
        return false;
    }
    inLobby_ = false;
    return true;
}

bool NetworkClient::CloseCurrentRoom() {
    // Offline nobody else could enter, so closing only reports whether there is a room.
    if (phase_ == Phase::Offline) return InRoom();
    if (phase_ != Phase::Online || !client_->CloseRoom()) {
        world_.log.Warning("Network: room not closed: " +
                           EscapeLogText(phase_ == Phase::Online ? client_->LastError() : "not connected"));
        return false;
    }
    return true;
}

int NetworkClient::PlayerCount() const {
    if (phase_ == Phase::Offline) return InRoom() ? 1 : 0;
    return phase_ == Phase::Online ? int(client_->Players().size()) : 0;
}

std::vector<int> NetworkClient::PlayerActors() const {
    if (phase_ == Phase::Offline) return InRoom() ? std::vector<int>{kOfflineActor} : std::vector<int>{};
    if (phase_ != Phase::Online) return {};
    return std::vector<int>(client_->Players().begin(), client_->Players().end());
}

int NetworkClient::localActorNumber() const {
    if (phase_ == Phase::Offline) return InRoom() ? kOfflineActor : 0;
    return phase_ == Phase::Online ? client_->ActorNumber() : 0;
}

int NetworkClient::masterActorNumber() const {
    if (phase_ == Phase::Offline) return InRoom() ? kOfflineActor : 0;
    return phase_ == Phase::Online ? client_->MasterActor() : 0;
}

// ---------------------------------------------------------------- network objects

GameObject* NetworkClient::Instantiate(const std::string& templateName, Vector3 position, Quaternion rotation,
                                       int group) {
    std::string what = "Network: object " + Quote(templateName) + " not created: ";
    if (group != 0) {
        world_.log.Error(what + "only interest group 0 exists");
        return nullptr;
    }
    if (!world_.templates.Find(templateName)) {
        world_.log.Error(what + "no template of that name");
        return nullptr;
    }
    if (!InRoom()) {
        world_.log.Error(what + "not in a room");
        return nullptr;
    }
    int viewID = 0;
    int owner = localActorNumber();
    if (phase_ == Phase::Offline) {
        // Offline ids are handed out here. They lie just above the scene range, as the service's
        // do for actor 1, so FindView looks for them among the instantiated objects. At most one
        // full round is tried, then the range counts as full.
        for (int tries = 0; tries < NetworkView::kMaxSceneViewID && viewID == 0; ++tries) {
            int candidate = kOfflineActor * rooms::kViewIdsPerActor + offlineNextView_;
            // Steps through 1 to kMaxSceneViewID and back to 1: at the maximum the remainder is 0,
            // plus 1. The offset never becomes 0.
            offlineNextView_ = offlineNextView_ % NetworkView::kMaxSceneViewID + 1;
            if (!FindView(candidate)) viewID = candidate;
        }
        if (viewID == 0) {
            world_.log.Error(what + "all view ids are in use");
            return nullptr;
        }
    } else {
        // The service client assigns the id before anything is built, so a refused creation leaves
        // no object behind in the world.
        viewID = client_->CreateObject(templateName, {position.x, position.y, position.z},
                                       {rotation.x, rotation.y, rotation.z, rotation.w}, 0);
        if (viewID == 0) {
            world_.log.Error(what + EscapeLogText(client_->LastError()));
            return nullptr;
        }
    }
    return BuildNetworkObject(templateName, position, rotation, viewID, owner, true);
}

GameObject* NetworkClient::BuildNetworkObject(const std::string& templateName, Vector3 position, Quaternion rotation,
                                              int viewID, int ownerActor, bool mine) {
    // One batch around the template's own: the view is filled in before any behaviour's Awake.
    World::BuildBatch batch(world_);
    GameObject* root = world_.Instantiate(templateName, position, rotation);
    if (!root) return nullptr;
    // A template may bring its own view, with its own observed list; otherwise a bare one is added
    // to the root.
    NetworkView* view = root->GetComponent<NetworkView>();
    if (!view) view = &root->AddComponent<NetworkView>();
    view->viewID = viewID;
    view->ownerActor = ownerActor;
    view->isMine = mine;
    // An empty list means every component on the root that can serialize, in component order.
    // Children are not searched. Both ends must arrive at the same order, because a record is read
    // in the order it was written.
    if (view->observed.empty())
        for (const auto& c : root->components())
            if (dynamic_cast<NetworkObserved*>(c.get())) view->observed.emplace_back(c.get());
    views_[viewID] = Ref<NetworkView>(view);
    return root;
}

NetworkView* NetworkClient::FindView(int viewID) {
    if (viewID <= 0) return nullptr;
    // An entry can outlive its object, or its object may be marked for destruction but still
    // exist. Either way the id counts as free.
    auto alive = [viewID](const Ref<NetworkView>& r) {
        return r && r->viewID == viewID && !r->IsDestroyRequested() && !r->gameObject().IsDestroyRequested();
    };
    // Ids above the scene maximum belong to instantiated objects and are registered when those are
    // built, so a miss is final and needs no search of the world.
    if (viewID > NetworkView::kMaxSceneViewID) {
        auto it = views_.find(viewID);
        return it != views_.end() && alive(it->second) ? it->second.Get() : nullptr;
    }
    auto it = sceneViews_.find(viewID);
    if (it != sceneViews_.end() && alive(it->second)) return it->second.Get();
    // Scene objects made since the last look are found again, but a stream of calls naming ids no
    // object has costs one look a frame at most.
    if (sceneViewsFrame_ == world_.time.frameCount) return nullptr;
    RefreshSceneViews();
    it = sceneViews_.find(viewID);
    return it != sceneViews_.end() && alive(it->second) ? it->second.Get() : nullptr;
}

void NetworkClient::RefreshSceneViews() {
    // Rebuilds the scene map from the objects that exist now. Ownership is worked out here too, so
    // this has to run after each change of room or master, or scene views keep a stale isMine.
    sceneViews_.clear();
    sceneViewsScene_ = world_.activeSceneName();
    sceneViewsFrame_ = world_.time.frameCount;
    bool mine = SceneObjectsAreMine();
    for (GameObject* o : AllObjects(world_)) {
        if (o->IsDestroyRequested()) continue;
        for (NetworkView* v : o->GetComponents<NetworkView>()) {
            if (!v->isSceneObject()) continue;
            v->isMine = mine;
            v->ownerActor = 0;
            // The first view in creation order keeps the id. Later ones are left out of the map
            // and reported once per id, however often the map is rebuilt.
            if (!sceneViews_.count(v->viewID)) sceneViews_[v->viewID] = Ref<NetworkView>(v);
            else if (duplicateSceneViewsLogged_.insert(v->viewID).second)
                world_.log.Warning("Network: view id " + std::to_string(v->viewID) +
                                   " is used by two scene objects; \"" + EscapeLogText(o->name) + "\" gets no calls");
        }
    }
}

// ---------------------------------------------------------------- remote calls

bool NetworkClient::SendCall(NetworkView& view, const std::string& method, RpcTarget target,
                             const std::vector<Value>& args) {
    std::string what = "Network: call " + Quote(method) + " on view " + std::to_string(view.viewID) + " not sent: ";
    if (!view.IsAttached()) {
        world_.log.Error(what + "its view is on no object");
        return false;
    }
    if (view.viewID <= 0) {
        world_.log.Error(what + "\"" + EscapeLogText(view.gameObject().name) + "\" has no view id");
        return false;
    }
    if (!InRoom()) {
        world_.log.Error(what + "not in a room");
        return false;
    }
    // All arguments are converted before anything is sent, so one that cannot travel stops the
    // whole call.
    std::vector<rooms::Value> wire;
    wire.reserve(args.size());
    for (const Value& a : args) {
        rooms::Value w;
        if (!ToRooms(a, w)) {
            world_.log.Error(what + "a " + KindName(a.kind) +
                             " argument cannot travel (int, float, bool, string only)");
            return false;
        }
        wire.push_back(std::move(w));
    }
    // Lets the code below ask whether the view still exists once the call has been sent.
    Ref<NetworkView> keep(&view);
    if (phase_ == Phase::Online) {
        std::optional<rooms::Event> local =
            client_->Call(view.viewID, method, std::move(wire), target == RpcTarget::AllBuffered);
        if (!local) {
            world_.log.Error(what + EscapeLogText(client_->LastError()));
            return false;
        }
        // The caller runs the call as well, with the arguments as they came back from the client's
        // event, so it works from the same converted values that were sent.
        if (keep) RunCall(view, method, FromRooms(local->args), "sent here");
        return true;
    }
    // Offline there is no one to send to, so both targets come down to this one local run with the
    // original arguments.
    RunCall(view, method, args, "sent here");
    return true;
}

bool NetworkClient::RunCall(NetworkView& view, const std::string& method, const std::vector<Value>& args,
                            const std::string& source) {
    std::string why;
    // The reason for a refusal comes back as text. Calls made here and calls from other actors
    // both pass through this method and share the same limit on log lines.
    if (RunNetworkCall(world_, view.gameObject(), method, args, why)) return true;
    LogDrop("Network: call " + Quote(method) + " on view " + std::to_string(view.viewID) + " (" + source +
            ") dropped: " + why);
    return false;
}

// ---------------------------------------------------------------- the frame

void NetworkClient::Poll() {
    for (const std::string& line : relayFinder_->TakeRelayLog()) world_.log.Info("Network: " + EscapeLogText(line));
    if (phase_ == Phase::FindingRelay) AdvanceRelayFinder();

    // The queue is emptied before any event is handled, so whatever a callback queues waits for
    // the next Poll. Local events come ahead of those from the service.
    std::vector<rooms::Event> events = std::exchange(localEvents_, {});
    if (phase_ == Phase::Online) {
        std::vector<rooms::Event> more = client_->Poll();
        events.insert(events.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    std::uint64_t generation = generation_;
    for (const rooms::Event& e : events) {
        // A callback that disconnected or reconnected ends this batch: the rest is the old session's.
        // Its own ending (and a fresh session's events) are queued for the next Poll.
        if (generation_ != generation && e.kind != rooms::EventKind::ConnectFailed &&
            e.kind != rooms::EventKind::Disconnected)
            continue;
        Handle(e);
    }
    // Runs after the events, so objects and ownership changed this frame are already taken into
    // account. Unscaled time keeps the send rate independent of the game's time scale.
    StreamStates(world_.time.unscaledDeltaTime);
}

void NetworkClient::AdvanceRelayFinder() {
    NetworkRelayFinder::Result r = relayFinder_->Poll();
    if (r == NetworkRelayFinder::Result::Pending) return;
    // Leaves the search phase on success and failure alike, so the finder is not polled again for
    // this attempt and later frames poll the client instead.
    phase_ = Phase::Online;
    if (r == NetworkRelayFinder::Result::Failed) {
        world_.log.Error("Network: " + EscapeLogText(relayFinder_->error()));
        rooms::Event e = LocalEvent(rooms::EventKind::ConnectFailed);
        e.cause = rooms::DisconnectCause::ServerUnreachable;
        QueueLocal(e);
        return;
    }
    // Fetches lines the finder's own Poll may have added since the start of this frame, so they
    // are logged before the connection attempt.
    for (const std::string& line : relayFinder_->TakeRelayLog()) world_.log.Info("Network: " + EscapeLogText(line));
    if (!client_->Connect(relayFinder_->address(), settings.gameVersion))
        world_.log.Error("Network: cannot connect to " + relayFinder_->address() + ": " +
                         EscapeLogText(client_->LastError()));
}

void NetworkClient::QueueLocal(const rooms::Event& e) { localEvents_.push_back(e); }

template <class Fn>
void NetworkClient::Notify(Fn&& fn) {
    // Taken first, so behaviours created or destroyed by a callback neither join nor break the pass.
    std::vector<Ref<Behaviour>> targets;
    for (GameObject* o : AllObjects(world_))
        for (const auto& c : o->components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()))
                if (dynamic_cast<NetworkCallbacks*>(b)) targets.emplace_back(b);
    // Each target is checked again just before its call, because an earlier callback in the same
    // pass may have destroyed or disabled it.
    for (const Ref<Behaviour>& r : targets) {
        Behaviour* b = r.Get();
        if (!b || b->IsDestroyRequested() || !b->isActiveAndEnabled()) continue;
        fn(*dynamic_cast<NetworkCallbacks*>(b));
    }
}

void NetworkClient::Handle(const rooms::Event& e) {
    using K = rooms::EventKind;
    switch (e.kind) {
        case K::Connected: {
            // The lobby is where a connected client waits; a join sent from OnConnectedToMaster
            // leaves it at once, but it was entered all the same.
            bool lobby = settings.autoJoinLobby;
            // Set before the first callback, so connectionState already gives JoinedLobby inside
            // OnConnectedToMaster.
            inLobby_ = lobby;
            std::uint64_t generation = generation_;
            world_.log.Info("Network: connected to the room service");
            Notify([](NetworkCallbacks& c) { c.OnConnectedToMaster(); });
            // A callback that disconnected or reconnected has changed the session number, and the
            // lobby of the old session is then no longer announced. A join leaves the number
            // alone.
            if (lobby && generation == generation_) Notify([](NetworkCallbacks& c) { c.OnJoinedLobby(); });
            return;
        }
        case K::ConnectFailed: {
            DisconnectCause cause = FromRooms(e.cause);
            world_.log.Warning(std::string("Network: could not connect, ") + DisconnectCauseName(cause) +
                               (e.reason.empty() ? "" : ": " + EscapeLogText(e.reason)));
            OnLeftRoom();
            Notify([cause](NetworkCallbacks& c) { c.OnFailedToConnect(cause); });
            return;
        }
        case K::Disconnected: {
            DisconnectCause cause = FromRooms(e.cause);
            world_.log.Info(std::string("Network: disconnected, ") + DisconnectCauseName(cause) +
                            (e.reason.empty() ? "" : ": " + EscapeLogText(e.reason)));
            // The cleanup comes before the callbacks, so behaviours see the copies already marked
            // for destruction.
            OnLeftRoom();
            Notify([cause](NetworkCallbacks& c) { c.OnDisconnected(cause); });
            return;
        }
        case K::JoinRandomFailed: {
            std::string reason = EscapeLogText(e.reason);
            Notify([&](NetworkCallbacks& c) { c.OnJoinRandomFailed(RoomRequestFailure::NoMatchingRoom, reason); });
            return;
        }
        case K::CreateRoomFailed: {
            std::string reason = EscapeLogText(e.reason);
            world_.log.Warning("Network: room not created: " + reason);
            Notify([&](NetworkCallbacks& c) { c.OnCreateRoomFailed(RoomRequestFailure::Refused, reason); });
            return;
        }
        case K::JoinedRoom:
            inLobby_ = false;
            // Each room starts with a fresh allowance of log lines, so noise in one room does not
            // silence problems in the next.
            stateProblemsLogged_.clear();
            dropsLogged_ = 0;
            world_.log.Info("Network: in a room as actor " + std::to_string(e.actor) + (e.is_master ? ", master" : ""));
            // Scene objects learn whether this client owns them before OnJoinedRoom runs, so
            // behaviours can rely on it there.
            RefreshSceneViews();
            Notify([](NetworkCallbacks& c) { c.OnJoinedRoom(); });
            return;
        case K::PlayerEntered: {
            int actor = e.actor;
            Notify([actor](NetworkCallbacks& c) { c.OnPlayerEnteredRoom(actor); });
            return;
        }
        case K::PlayerLeft: OnPlayerLeft(e.actor); return;
        case K::MasterSwitched: {
            int actor = e.actor;
            // Scene objects belong to whoever is master, so their ownership is renewed before
            // behaviours hear of the switch.
            RefreshSceneViews();
            Notify([actor](NetworkCallbacks& c) { c.OnMasterClientSwitched(actor); });
            return;
        }
        case K::ObjectCreated: OnObjectCreated(e); return;
        case K::ObjectDestroyed: OnObjectDestroyed(e.view_id); return;
        case K::RemoteCall: OnRemoteCall(e); return;
        case K::StateRecord: OnStateRecord(e); return;
        case K::RequestRejected:
            world_.log.Warning(std::string("Network: the service refused a ") + rooms::MessageKindName(e.request) +
                               ": " + EscapeLogText(e.reason));
            return;
    }
}

void NetworkClient::OnObjectCreated(const rooms::Event& e) {
    std::string what = "Network: object " + std::to_string(e.view_id) + " of actor " + std::to_string(e.actor) + " (" +
                       Quote(e.template_name) + ") dropped: ";
    // Another actor's object may neither use an id from the scene range nor replace a live object.
    // Both cases are dropped before anything is built.
    if (e.view_id <= NetworkView::kMaxSceneViewID || FindView(e.view_id)) {
        LogDrop(what + "its view id is taken here");
        return;
    }
    if (!world_.templates.Find(e.template_name)) {
        LogDrop(what + "no template of that name here");
        return;
    }
    // The received rotation goes through UnitRotation before it reaches the world, and the copy is
    // marked as not owned, so its state is never written from here.
    BuildNetworkObject(e.template_name, {e.position.x, e.position.y, e.position.z}, UnitRotation(e.rotation), e.view_id,
                       e.actor, false);
}

void NetworkClient::OnObjectDestroyed(int viewID) {
    // Looks in the map directly because FindView hides objects already marked for destruction, and
    // their entries must be erased too. An unknown id is ignored.
    auto it = views_.find(viewID);
    if (it == views_.end()) return;
    if (NetworkView* v = it->second.Get()) world_.Destroy(&v->gameObject());
    views_.erase(it);
}

void NetworkClient::OnPlayerLeft(int actor) {
    // The service destroys the leaver's objects just before; whatever of theirs is left goes too.
    std::vector<int> theirs;
    // The ids are collected first, since OnObjectDestroyed erases from the map being walked.
    for (const auto& [id, ref] : views_)
        if (ref && ref->ownerActor == actor && !ref->isMine) theirs.push_back(id);
    for (int id : theirs) OnObjectDestroyed(id);
    Notify([actor](NetworkCallbacks& c) { c.OnPlayerLeftRoom(actor); });
}

void NetworkClient::OnLeftRoom() {
    // Copies have no source any more; this client's own objects stay with it, off the network.
    for (auto& [id, ref] : views_)
        if (ref && !ref->isMine) world_.Destroy(&ref->gameObject());
    // This client's own objects stay in the world, but calls no longer find them by id and their
    // state is no longer sent.
    views_.clear();
    RefreshSceneViews();
    // The next room starts timing from zero instead of inheriting part of an interval.
    serializeClock_ = 0;
    sendClock_ = 0;
}

void NetworkClient::OnRemoteCall(const rooms::Event& e) {
    std::string source = "from actor " + std::to_string(e.actor);
    NetworkView* view = FindView(e.view_id);
    if (!view) {
        LogDrop("Network: call " + Quote(e.method) + " " + source + " dropped: no object has view id " +
                std::to_string(e.view_id) + " here");
        return;
    }
    RunCall(*view, e.method, FromRooms(e.args), source);
}

void NetworkClient::OnStateRecord(const rooms::Event& e) {
    std::string what =
        "Network: state of view " + std::to_string(e.view_id) + " from actor " + std::to_string(e.actor) + " ";
    NetworkView* view = FindView(e.view_id);
    if (!view) {
        LogStateProblemOnce(e.view_id, what + "dropped: no object has that view id here");
        return;
    }
    // A scene object has no fixed owner, so records for it are accepted from the current master
    // only; for other objects the actor that created them counts.
    int owner = view->isSceneObject() ? masterActorNumber() : view->ownerActor;
    if (view->IsMine() || e.actor != owner) {
        LogStateProblemOnce(e.view_id, what + "dropped: not from the object's owner");
        return;
    }
    StateStream stream = StateStream::ForReading(e.record);
    // Works on a copy, because a component may change the view's list while it reads. All
    // components share one stream, each starting where the previous one stopped.
    std::vector<Ref<Component>> observed = view->observed;
    for (const Ref<Component>& r : observed) {
        if (stream.failed()) break;
        if (auto* o = dynamic_cast<NetworkObserved*>(r.Get())) o->OnSerializeView(stream, false);
    }
    // Components that read before the failure keep what they took; only the rest are skipped.
    if (stream.failed()) LogStateProblemOnce(e.view_id, what + "is not what its components read: " + stream.error());
    else if (!stream.AtEnd()) LogStateProblemOnce(e.view_id, what + "is longer than what its components read");
}

void NetworkClient::StreamStates(float unscaledDeltaTime) {
    if (phase_ != Phase::Online || !client_->InRoom()) return;
    int sendRate = std::clamp(settings.sendRate, 1, kMaxRate);
    // State records are never made more often than they can be sent: a send rate of 20 with a
    // serialization rate of 50 gives 20.
    int rate = std::clamp(settings.serializationRate, 1, sendRate);
    // The send tick: what was queued since the last one (calls, creations, state records) leaves in
    // one datagram, at most sendRate times a second.
    double sendInterval = 1.0 / sendRate;
    sendClock_ += unscaledDeltaTime;
    // The small tolerance lets a sum of frame times that falls just short through rounding still
    // count as a full interval.
    bool sendTick = sendClock_ + 1e-9 >= sendInterval;
    // The remainder is carried over to keep the average rate. At 20 sends a second, frames of 16
    // ms reach 64 ms on the fourth, which ticks and leaves 14 ms. After a 300 ms frame the
    // leftover 250 ms is cut to 50 ms, so at most one extra tick follows.
    if (sendTick) sendClock_ = std::min(sendClock_ - sendInterval, sendInterval);
    double interval = 1.0 / rate;
    serializeClock_ += unscaledDeltaTime;
    // No record is due yet, but calls and creations waiting in the client still leave on their own
    // tick.
    if (serializeClock_ + 1e-9 < interval) {
        if (sendTick) client_->Flush();
        return;
    }
    // One record per interval at most; a long frame does not make a burst.
    serializeClock_ = std::min(serializeClock_ - interval, interval);

    std::erase_if(views_, [](const auto& entry) { return !entry.second; });  // gone with their scene
    // The writers are gathered before any of them runs, because serializing calls component code
    // that may create or destroy objects and so change the maps.
    std::vector<Ref<NetworkView>> writers;
    for (const auto& [id, ref] : views_)
        if (ref && ref->isMine && !ref->observed.empty()) writers.push_back(ref);
    if (client_->IsMaster()) {
        // After a scene change the map still describes the old scene, so it is rebuilt before the
        // master writes from it.
        if (sceneViewsScene_ != world_.activeSceneName()) RefreshSceneViews();
        for (const auto& [id, ref] : sceneViews_)
            if (ref && !ref->observed.empty()) writers.push_back(ref);
    }
    for (const Ref<NetworkView>& r : writers)
        if (NetworkView* v = r.Get()) WriteState(*v);
    client_->Flush();
}

// Lets the observed components write one after another into a single record, in the same list
// order OnStateRecord uses for reading. The list is copied because a component may change it
// meanwhile.
void NetworkClient::WriteState(NetworkView& view) {
    StateStream stream = StateStream::ForWriting();
    std::vector<Ref<Component>> observed = view.observed;
    for (const Ref<Component>& r : observed)
        if (auto* o = dynamic_cast<NetworkObserved*>(r.Get())) o->OnSerializeView(stream, true);
    std::string what = "Network: state of view " + std::to_string(view.viewID) + " not sent: ";
    // A record that failed part way is not sent at all, since the receiver would read it wrongly.
    if (stream.failed()) {
        LogStateProblemOnce(view.viewID, what + stream.error());
        return;
    }
    // Components that wrote nothing cost no message.
    if (stream.bytes().empty()) return;
    if (!client_->SendState(view.viewID, stream.bytes()))
        LogStateProblemOnce(view.viewID, what + EscapeLogText(client_->LastError()));
}

void NetworkClient::LogDrop(const std::string& line) {
    // A peer can send many bad calls before the server cuts it off: the log keeps a sample.
    if (dropsLogged_ < kMaxDropLines) world_.log.Warning(line);
    else if (dropsLogged_ == kMaxDropLines)
        world_.log.Warning("Network: further dropped messages of this room are not logged");
    // The counter stops one past the limit. That last step separates the single closing notice
    // from the silence after it, and the count cannot grow without end.
    if (dropsLogged_ <= kMaxDropLines) ++dropsLogged_;
}

// Sending and receiving share one set of ids, so a view that has logged one kind of problem stays
// quiet about the others until the next connect or joined room clears the set.
void NetworkClient::LogStateProblemOnce(int viewID, const std::string& line) {
    // Records come many times a second: one line per object tells all there is to tell.
    if (stateProblemsLogged_.insert(viewID).second) world_.log.Warning(line);
}

}  // namespace kestrune
