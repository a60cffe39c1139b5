// The room-service client: connection lifecycle, requests checked before they are sent, and
// every server message decoded and checked against the client's state before it becomes an event.
// Depends on client.h, enet_client_transport.h, protocol.h.
#include "rooms/client.h"

#include "rooms/enet_client_transport.h"
#include "rooms/protocol.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrune::rooms {

namespace {

// Length is counted in bytes, and an empty string fails. Only ASCII from space to tilde passes, so
// a tab or an accented letter in UTF-8 is refused.
bool Printable(const std::string& s, std::size_t max_length) {
    return !s.empty() && s.size() <= max_length &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= 0x20 && c <= 0x7E; });
}

// Actor numbers start at 1, which leaves 0 free to mean "no actor" in actor_ and in the result of
// OwnerOf.
bool ValidActor(std::int32_t actor) { return actor > 0 && actor <= kMaxActorNumber; }

Event EventOf(EventKind kind) {
    Event e;
    e.kind = kind;
    return e;
}

}  // namespace

Client::Client(ClientSettings settings) : settings_(settings) {}

// Goes to the transport directly instead of through End, since nobody will poll for an event any
// more.
Client::~Client() {
    if (transport_) transport_->Disconnect(static_cast<std::uint32_t>(DisconnectCause::ClientDisconnect));
}

// Always returns false so that a check can refuse and return in one statement. It queues no event:
// a refused request shows only in its return value and last_error_.
bool Client::Refuse(const std::string& why) {
    last_error_ = why;
    return false;
}

bool Client::Connect(const std::string& server_address, const std::string& game_version) {
    if (state_ != ConnectionState::Disconnected) return Refuse("already connected or connecting");
    if (!Printable(game_version, kMaxVersionLength))
        return Refuse("the version string must be 1.." + std::to_string(kMaxVersionLength) + " printable characters");
    std::string error;
    DisconnectCause cause = DisconnectCause::None;
    auto transport =
        EnetClientTransport::Open(server_address, settings_.default_port, error, cause, settings_.raw_silent_ms);
    // Start has not run yet, so state_ is still Disconnected and there is nothing for End to undo.
    // The event is queued here and the next Poll hands it out.
    if (!transport) {
        last_error_ = error;
        Event e;
        e.kind = EventKind::ConnectFailed;
        e.cause = cause;
        e.reason = error;
        Emit(std::move(e));
        return false;
    }
    // over_enet_ must be set after Start, which clears it. HandleMessage follows a Redirect only
    // when it is true.
    if (!Start(std::move(transport), game_version)) return false;
    over_enet_ = true;
    return true;
}

bool Client::Connect(MemoryHub& hub, const std::string& game_version, const std::string& address) {
    if (state_ != ConnectionState::Disconnected) return Refuse("already connected or connecting");
    if (!Printable(game_version, kMaxVersionLength))
        return Refuse("the version string must be 1.." + std::to_string(kMaxVersionLength) + " printable characters");
    // over_enet_ stays false on this path, so a Redirect from an in-memory server becomes a failed
    // join or create instead of a second connection.
    return Start(hub.Connect(address), game_version);
}

// Resets what belongs to one connection; used for a first connect and for each redirect hop. The
// transport must not be null, since its clock is read at once. Nothing is sent here: the Hello
// waits for the Connected event.
bool Client::Start(std::unique_ptr<ClientTransport> transport, const std::string& game_version) {
    transport_ = std::move(transport);
    // The link and reliable_received_ describe traffic with one server, so both start afresh
    // together. This is also why Start must not run while link_ is still delivering a bundle.
    link_ = BundleLink{};
    reliable_received_ = 0;
    last_flush_ms_ = transport_->NowMs();
    transport_connected_ = false;
    game_version_ = game_version;
    state_ = ConnectionState::Connecting;
    // Restarts the timeout that Poll checks, so every redirect hop gets the full
    // connect_timeout_ms.
    connect_started_ms_ = transport_->NowMs();
    rtt_ms_ = 0;
    last_error_.clear();
    over_enet_ = false;
    following_ = false;
    redirect_address_.clear();
    return true;
}

void Client::Disconnect() {
    if (!transport_) return;
    End(DisconnectCause::ClientDisconnect, "");
}

// Differs from InService only during a redirect: the new server has not welcomed the client yet,
// but for the caller the session goes on.
bool Client::IsConnected() const { return following_ || InService(); }

bool Client::InService() const {
    return state_ == ConnectionState::ConnectedToMaster || state_ == ConnectionState::JoiningRoom ||
           state_ == ConnectionState::CreatingRoom || state_ == ConnectionState::Joined;
}

// The common way out for a connection, whoever ended it. It leaves the client ready for another
// Connect and queues exactly one event. With an empty detail, last_error_ keeps its earlier text.
void Client::End(DisconnectCause cause, const std::string& detail) {
    // Read before the fields below are cleared, as it decides the kind of event. A client lost in
    // the middle of a redirect still counts as connected and reports Disconnected, not
    // ConnectFailed.
    bool was_in = IsConnected();
    if (transport_) {
        // Tell the server why unless it was the one that ended it.
        transport_->Disconnect(static_cast<std::uint32_t>(cause));
        transport_.reset();
    }
    LeaveRoomState();
    state_ = ConnectionState::Disconnected;
    transport_connected_ = false;
    following_ = false;
    redirect_address_.clear();
    Event e;
    e.kind = was_in ? EventKind::Disconnected : EventKind::ConnectFailed;
    e.cause = cause;
    e.reason = detail;
    if (!detail.empty()) last_error_ = detail;
    Emit(std::move(e));
}

void Client::LeaveRoomState() {
    room_name_.clear();
    actor_ = 0;
    master_actor_ = 0;
    players_.clear();
    room_properties_.clear();
    objects_.clear();
    next_view_n_ = 1;
}

template <class Message>
bool Client::SendChecked(const Message& m) {
    if (!transport_) return Refuse("not connected");
    std::vector<std::uint8_t> bytes = Encode(m);
    // The server decodes with the same rules: check here so a bad request fails at its call.
    Message back;
    if (DecodeError e = Decode(bytes, back); e != DecodeError::None)
        return Refuse(std::string(MessageKindName(static_cast<MessageKind>(bytes[0]))) +
                      " not sent: " + DecodeErrorName(e));
    if (ChannelOf(static_cast<MessageKind>(bytes[0])) == kReliableChannel) {
        if (!link_.QueueOrdered(bytes)) return Refuse("the server has not acknowledged what was sent before");
    } else {
        link_.QueueLoose(bytes);
    }
    return true;
}

// Allowed only between requests: once state_ is JoiningRoom, a second join or create is refused
// until the first one has failed or the client is back outside a room.
bool Client::JoinRandomRoom(const Properties& expected, std::uint8_t expected_max_players) {
    if (state_ != ConnectionState::ConnectedToMaster) return Refuse("join needs a connection and no room");
    if (!SendChecked(JoinRandom{expected, expected_max_players})) return false;
    state_ = ConnectionState::JoiningRoom;
    // A new request gets a fresh allowance of redirects; FollowRedirect carries the count on from
    // hop to hop.
    redirects_ = 0;
    return true;
}

bool Client::CreateRoom(const RoomOptions& options) {
    if (state_ != ConnectionState::ConnectedToMaster) return Refuse("create needs a connection and no room");
    // Inside the class the plain name means the method, so the message type needs its namespace.
    // The same holds for CloseRoom and CreateObject below.
    rooms::CreateRoom m{options.max_players, options.custom, options.lobby_properties, options.visible, options.open};
    if (!SendChecked(m)) return false;
    state_ = ConnectionState::CreatingRoom;
    redirects_ = 0;
    return true;
}

// Changes nothing locally: the client stays in the room and keeps its state.
bool Client::CloseRoom() {
    if (!InRoom()) return Refuse("not in a room");
    return SendChecked(rooms::CloseRoom{});
}

std::int32_t Client::CreateObject(const std::string& template_name, Vec3 position, Quat rotation, std::uint8_t group) {
    if (!InRoom()) {
        Refuse("not in a room");
        return 0;
    }
    if (group != 0) {
        Refuse("only interest group 0 exists");
        return 0;
    }
    // An id is the actor number times kViewIdsPerActor plus a number from 1 to 999: actor 3 starts
    // with 3001, 3002. As actor numbers are at least 1, these ids stay clear of the scene ids
    // below 1000. Ids still in objects_ are skipped.
    std::int32_t view_id = 0;
    for (std::int32_t tries = 1; tries < kViewIdsPerActor && view_id == 0; ++tries) {
        std::int32_t candidate = actor_ * kViewIdsPerActor + next_view_n_;
        // Steps through 1..999 and starts over: 5 % 999 + 1 is 6, and 999 % 999 + 1 is 1. Zero
        // never comes up, and the receiving side ignores such an id.
        next_view_n_ = next_view_n_ % (kViewIdsPerActor - 1) + 1;
        if (objects_.count(candidate) == 0) view_id = candidate;
    }
    if (view_id == 0) {
        Refuse("all 999 view ids of this actor are in use");
        return 0;
    }
    if (!SendChecked(rooms::CreateObject{view_id, template_name, position, rotation, group})) return 0;
    // Registered without waiting for the server, so Call and SendState accept the id right away.
    // An ObjectCreated for the same id is then dropped as a duplicate.
    objects_[view_id] = actor_;
    return view_id;
}

// Checks the right to call, queues the message for the server and builds the caller's own copy.
// That copy is returned and not put into events_, so Poll does not report it a second time.
std::optional<Event> Client::Call(std::int32_t view_id, const std::string& method, std::vector<Value> args,
                                  bool buffered) {
    if (!InRoom()) {
        Refuse("not in a room");
        return std::nullopt;
    }
    // Scene views skip the owner check: any member of the room may call on them.
    if (!IsSceneView(view_id)) {
        auto it = objects_.find(view_id);
        if (it == objects_.end()) {
            Refuse("unknown view id " + std::to_string(view_id));
            return std::nullopt;
        }
        // The server lists in its Welcome the methods that members may call on objects they do not
        // own. The match is on the exact name.
        bool any_member =
            std::find(any_member_calls_.begin(), any_member_calls_.end(), method) != any_member_calls_.end();
        if (it->second != actor_ && !any_member) {
            Refuse(method + " on view id " + std::to_string(view_id) + " needs its owner");
            return std::nullopt;
        }
    }
    RemoteCall m{view_id, method, std::move(args), buffered};
    if (!SendChecked(m)) return std::nullopt;
    Event local;
    local.kind = EventKind::RemoteCall;
    local.actor = actor_;
    local.view_id = view_id;
    local.method = method;
    // The arguments can be moved out now because SendChecked has already encoded them into its own
    // bytes.
    local.args = std::move(m.args);
    return local;
}

bool Client::SendState(std::int32_t view_id, std::span<const std::uint8_t> record) {
    if (!InRoom()) return Refuse("not in a room");
    // A scene object passes only on the master, any other object only on its owner, so one client
    // at a time counts itself as the source of a view's state.
    if (!IsMine(view_id)) return Refuse("state of view id " + std::to_string(view_id) + " needs its owner");
    return SendChecked(StateRecord{view_id, {record.begin(), record.end()}});
}

// The answer for a scene view can change during a room, when MasterSwitched moves the role to
// another actor.
bool Client::IsMine(std::int32_t view_id) const {
    if (!InRoom()) return false;
    if (IsSceneView(view_id)) return IsMaster();
    auto it = objects_.find(view_id);
    return it != objects_.end() && it->second == actor_;
}

std::int32_t Client::OwnerOf(std::int32_t view_id) const {
    auto it = objects_.find(view_id);
    return it == objects_.end() ? 0 : it->second;
}

bool Client::KnowsView(std::int32_t view_id) const {
    return InRoom() && (IsSceneView(view_id) || objects_.count(view_id) != 0);
}

// The handle belongs to the current transport. A redirect replaces that transport inside Poll, so
// ask again after polling instead of keeping the number.
int Client::WaitHandle() const { return transport_ ? transport_->WaitHandle() : -1; }

void Client::Flush() {
    if (!transport_) return;
    std::uint64_t now = transport_->NowMs();
    // All bundles leave on kStateChannel, those with ordered messages too: keeping the order is
    // the work of link_, not of the channel.
    link_.Flush(now, 0, [&](std::span<const std::uint8_t> bundle) { transport_->Send(kStateChannel, bundle); });
    transport_->Flush();
    last_flush_ms_ = now;
}

// Runs in a fixed order: incoming events, a pending redirect, timeout or ping, then the flush.
// Each step tests transport_ again because the one before may have ended the connection. Events
// already queued are still returned then.
std::vector<Event> Client::Poll() {
    if (transport_) {
        transport_events_.clear();
        transport_->Service(transport_events_);
        for (const TransportEvent& e : transport_events_) {
            Handle(e);
            if (!transport_) break;  // the connection ended on this event
        }
        // Only now, out of the bundle it came in: the rest of this server's traffic is left behind.
        if (transport_ && !redirect_address_.empty()) FollowRedirect();
    }
    if (transport_) {
        std::uint64_t now = transport_->NowMs();
        // Covers both waits, for the transport and for the Welcome. With the default of 5000 ms,
        // an attempt begun at 10000 ends at 15000. transport_connected_ tells which of the two was
        // missing.
        if (!InService() && now >= connect_started_ms_ + settings_.connect_timeout_ms) {
            End(transport_connected_ ? DisconnectCause::HelloTimeout : DisconnectCause::ServerUnreachable,
                "no answer from the server in " + std::to_string(settings_.connect_timeout_ms) + " ms");
        } else if (InService() && now >= next_ping_ms_) {
            next_ping_ms_ = now + settings_.ping_interval_ms;
            // Only the low 32 bits of the clock travel; the Pong handler subtracts in 32 bits as
            // well, so a wrap between the two does no harm.
            SendChecked(Ping{static_cast<std::uint32_t>(now)});
        }
    }
    // In a room the caller flushes once a frame, after the state records; out of one, nobody does.
    if (transport_ && (!InRoom() || transport_->NowMs() >= last_flush_ms_ + kIdleFlushMs)) Flush();
    // Hands over the list and leaves an empty one. Events queued between polls, such as the one
    // from Disconnect, come out here too.
    return std::exchange(events_, {});
}

void Client::FollowRedirect() {
    // Emptied first, so that the next Poll does not follow the same redirect again.
    std::string address = std::exchange(redirect_address_, {});
    std::string error;
    DisconnectCause cause = DisconnectCause::None;
    auto next = EnetClientTransport::Open(address, settings_.default_port, error, cause, settings_.raw_silent_ms);
    // The old connection is still open here, and End closes it too: a failed hop costs the whole
    // session, not just the join.
    if (!next) return End(cause, "cannot reach the room's server " + address + ": " + error);
    // Closed directly, not through End, which would queue a Disconnected event for what the caller
    // sees as one join.
    transport_->Disconnect(static_cast<std::uint32_t>(DisconnectCause::ClientDisconnect));
    transport_.reset();
    std::string room = std::move(redirect_room_);
    int redirects = redirects_;
    Start(std::move(next), game_version_);
    over_enet_ = true;
    // Set after Start, which clears it. From here State() says JoiningRoom until the Welcome
    // handler sends the JoinRoom.
    following_ = true;
    redirects_ = redirects;
    redirect_room_ = std::move(room);
}

void Client::Handle(const TransportEvent& e) {
    switch (e.kind) {
        case TransportEventKind::Connected:
            if (state_ != ConnectionState::Connecting) return;
            transport_connected_ = true;
            state_ = ConnectionState::Authenticating;
            // The first message on a connection. The client stays in Authenticating, and so under
            // the connect timeout, until a Welcome arrives.
            SendChecked(Hello{kProtocolMagic, kProtocolVersion, game_version_});
            return;
        case TransportEventKind::Disconnected: {
            DisconnectCause cause =
                transport_connected_ ? CauseFromServerCode(e.code) : DisconnectCause::ServerUnreachable;
            transport_.reset();  // the other end is gone: nothing to tell it
            End(cause, "");
            return;
        }
        case TransportEventKind::Received:
            if (!e.bytes.empty() && e.bytes[0] == static_cast<std::uint8_t>(MessageKind::Bundle)) {
                HandleBundle(e.bytes);
                return;
            }
            HandleMessage(e.bytes);
            // Counts only messages that came on their own over the reliable channel, as bundles
            // return above. HandleBundle compares this count with after_reliable, so it goes up
            // once the message has been handled.
            if (e.channel == kReliableChannel) ++reliable_received_;
            return;
    }
}

void Client::HandleBundle(std::span<const std::uint8_t> bytes) {
    if (DecodeError err = Decode(bytes, bundle_); err != DecodeError::None)
        return End(DisconnectCause::ServerProtocolError,
                   std::string("bad Bundle from the server: ") + DecodeErrorName(err));
    // What the relay sent after a join's history waits until the history is here; it comes again.
    bool take_ordered = static_cast<std::int32_t>(bundle_.header.after_reliable - reliable_received_) <= 0;
    std::string error;
    bool ok = link_.Receive(
        bundle_, transport_->NowMs(), take_ordered,
        [&](bool, std::span<const std::uint8_t> m) {
            // A message can end the connection while others of its bundle remain; those are
            // dropped, so none of them touches a state that End has reset.
            if (transport_) HandleMessage(m);
        },
        error);
    if (!ok && transport_) End(DisconnectCause::ServerProtocolError, "bad Bundle from the server: " + error);
}

// Handles messages that came alone and those from a bundle. Two rules run through the cases: a
// message that does not decode ends the connection, and one that decodes but does not fit the
// current state is mostly dropped without an event. Decoding comes first, so malformed bytes are
// an error in any state.
void Client::HandleMessage(std::span<const std::uint8_t> bytes) {
    MessageKind kind{};
    DecodeError err = ReadKind(bytes, kind);
    auto bad = [&](DecodeError why) {
        End(DisconnectCause::ServerProtocolError,
            std::string("bad ") + MessageKindName(kind) + " from the server: " + DecodeErrorName(why));
    };
    if (err != DecodeError::None) return bad(err);

    switch (kind) {
        case MessageKind::Welcome: {
            Welcome m;
            if ((err = Decode(bytes, m)) != DecodeError::None) return bad(err);
            if (state_ != ConnectionState::Authenticating) return;
            any_member_calls_ = std::move(m.any_member_calls);
            state_ = ConnectionState::ConnectedToMaster;
            // Poll handles messages before it looks at the ping time, so the first ping is queued
            // in the same call.
            next_ping_ms_ = transport_->NowMs();  // ping at once, so the round trip is known early
            if (following_) {
                // The caller asked for one join and sees one: no second Connected.
                following_ = false;
                // A create that was sent on continues as a join as well, because the room it was
                // sent to exists already.
                state_ = ConnectionState::JoiningRoom;
                SendChecked(JoinRoom{redirect_room_});
                return;
            }
            Emit(EventOf(EventKind::Connected));
            return;
        }
        case MessageKind::Redirect: {
            Redirect m;
            if ((err = Decode(bytes, m)) != DecodeError::None) return bad(err);
            // A new room is sent on too when another node holds an open room made like it.
            bool creating = state_ == ConnectionState::CreatingRoom;
            // Only the first Redirect of a request counts: while its address waits for the end of
            // Poll, another one is ignored.
            if ((state_ != ConnectionState::JoiningRoom && !creating) || !redirect_address_.empty()) return;
            // The count rises only over ENet. With kMaxRedirects at 3, three hops are followed and
            // the fourth Redirect fails the request. The client then stays connected to the server
            // it has reached and may try again.
            if (!over_enet_ || ++redirects_ > kMaxRedirects) {
                state_ = ConnectionState::ConnectedToMaster;
                Event e = EventOf(creating ? EventKind::CreateRoomFailed : EventKind::JoinRandomFailed);
                e.reason = over_enet_ ? "sent on too often" : "sent to another server";
                Emit(std::move(e));
                return;
            }
            redirect_address_ = m.address;
            redirect_room_ = m.room_name;
            return;
        }
        case MessageKind::Pong: {
            Pong m;
            if ((err = Decode(bytes, m)) != DecodeError::None) return bad(err);
            // Unsigned subtraction survives the clock's wrap: stamp 0xFFFFFFF0 answered at
            // 0x00000010 gives 32 ms. A stamp ahead of the clock gives a huge number, which the
            // limit below drops.
            std::uint32_t sample = static_cast<std::uint32_t>(transport_->NowMs()) - m.stamp;
            if (sample > 60'000) return;  // not one of our recent pings
            // Smoothed like ENet's own estimate: one eighth of each new sample.
            rtt_ms_ = rtt_ms_ == 0 ? static_cast<int>(sample)
                                   : static_cast<int>(std::lround(rtt_ms_ * 0.875 + sample * 0.125));
            return;
        }
        case MessageKind::JoinRandomFailed: {
            JoinRandomFailed m;
            if ((err = Decode(bytes, m)) != DecodeError::None) return bad(err);
            // An answer that comes when no join is under way must not move state_, or it could
            // take the client out of a room it has entered.
            if (state_ != ConnectionState::JoiningRoom) return;
            state_ = ConnectionState::ConnectedToMaster;
            Event e = EventOf(EventKind::JoinRandomFailed);
            e.reason = m.reason;
            Emit(std::move(e));
            return;
        }
        case MessageKind::CreateRoomFailed: {
            CreateRoomFailed m;
            if ((err = Decode(bytes, m)) != DecodeError::None) return bad(err);
            // Checked against CreatingRoom alone, so a failed create cannot cancel a join.
            if (state_ != ConnectionState::CreatingRoom) return;
            state_ = ConnectionState::ConnectedToMaster;
            Event e = EventOf(EventKind::CreateRoomFailed);
            e.reason = m.reason;
            Emit(std::move(e));
            return;
        }
        case MessageKind::JoinedRoom: {
            JoinedRoom m;
            if ((err = Decode(bytes, m)) != DecodeError::None) return bad(err);
            if (state_ != ConnectionState::JoiningRoom && state_ != ConnectionState::CreatingRoom) return;
            // The list of actors has to include this client: actor 4 with {1, 2, 4} is accepted,
            // with {1, 2} the connection ends. Later checks rely on actor_ and players_ agreeing.
            if (!ValidActor(m.actor) || !ValidActor(m.master_actor) ||
                std::find(m.actors.begin(), m.actors.end(), m.actor) == m.actors.end())
                return bad(DecodeError::BadValue);
            // From here InRoom() is true, which lets the room messages below through, including
            // those later in the same bundle.
            state_ = ConnectionState::Joined;
            room_name_ = m.room_name;
            actor_ = m.actor;
            master_actor_ = m.master_actor;
            players_ = m.actors;
            room_properties_ = m.custom;
            Event e = EventOf(EventKind::JoinedRoom);
            e.actor = m.actor;
            e.is_master = m.actor == m.master_actor;
            e.room_name = m.room_name;
            Emit(std::move(e));
            return;
        }
        case MessageKind::PlayerEntered: {
            PlayerEntered m;
            if ((err = Decode(bytes, m)) != DecodeError::None) return bad(err);
            if (!InRoom() || !ValidActor(m.actor)) return;
            // The list holds each actor once, even if an arrival is repeated; the event is queued
            // either way.
            if (std::find(players_.begin(), players_.end(), m.actor) == players_.end()) players_.push_back(m.actor);
            Event e = EventOf(EventKind::PlayerEntered);
            e.actor = m.actor;
            Emit(std::move(e));
            return;
        }
        case MessageKind::PlayerLeft: {
            PlayerLeft m;
            if ((err = Decode(bytes, m)) != DecodeError::None) return bad(err);
            if (!InRoom()) return;
            auto it = std::find(players_.begin(), players_.end(), m.actor);
            if (it == players_.end()) return;
            // Removes the player only. Their objects stay in objects_ until an ObjectDestroyed
            // comes for each, and master_actor_ waits for MasterSwitched.
            players_.erase(it);
            Event e = EventOf(EventKind::PlayerLeft);
            e.actor = m.actor;
            Emit(std::move(e));
            return;
        }
        case MessageKind::MasterSwitched: {
            MasterSwitched m;
            if ((err = Decode(bytes, m)) != DecodeError::None) return bad(err);
            // The new master must be a known player, so the role cannot pass to an actor that has
            // left or not yet entered.
            if (!InRoom() || std::find(players_.begin(), players_.end(), m.actor) == players_.end()) return;
            master_actor_ = m.actor;
            Event e = EventOf(EventKind::MasterSwitched);
            e.actor = m.actor;
            e.is_master = m.actor == actor_;
            Emit(std::move(e));
            return;
        }
        case MessageKind::ObjectCreated: {
            ObjectCreated m;
            if ((err = Decode(bytes, m)) != DecodeError::None) return bad(err);
            // The id must belong to its owner: 4007 fits owner 4 but not owner 3, and 4000 is
            // refused because numbers start at 1. An id already in objects_ is ignored, which
            // keeps the first owner and avoids a second event.
            if (!InRoom() || !ValidActor(m.owner) || ActorOfView(m.view_id) != m.owner ||
                m.view_id % kViewIdsPerActor == 0 || objects_.count(m.view_id) != 0)
                return;
            objects_[m.view_id] = m.owner;
            Event e = EventOf(EventKind::ObjectCreated);
            e.actor = m.owner;
            e.view_id = m.view_id;
            e.template_name = m.template_name;
            e.position = m.position;
            e.rotation = m.rotation;
            e.group = m.group;
            Emit(std::move(e));
            return;
        }
        case MessageKind::ObjectDestroyed: {
            ObjectDestroyed m;
            if ((err = Decode(bytes, m)) != DecodeError::None) return bad(err);
            // erase returns how many entries it removed, so an unknown or repeated id ends here
            // without an event. Once erased, calls and state for the id are dropped by KnowsView.
            if (!InRoom() || objects_.erase(m.view_id) == 0) return;
            Event e = EventOf(EventKind::ObjectDestroyed);
            e.view_id = m.view_id;
            Emit(std::move(e));
            return;
        }
        case MessageKind::RelayedCall: {
            RelayedCall m;
            if ((err = Decode(bytes, m)) != DecodeError::None) return bad(err);
            // A call about an object this client does not know (any more) has nothing to run on.
            if (!KnowsView(m.view_id)) return;
            // Filled in the same fields as the copy that Call returns, so the caller can run both
            // in one way.
            Event e = EventOf(EventKind::RemoteCall);
            e.actor = m.sender;
            e.view_id = m.view_id;
            e.method = std::move(m.method);
            e.args = std::move(m.args);
            Emit(std::move(e));
            return;
        }
        case MessageKind::RelayedState: {
            RelayedState m;
            if ((err = Decode(bytes, m)) != DecodeError::None) return bad(err);
            // State may overtake the creation of its object (another channel): drop it then.
            if (!KnowsView(m.view_id)) return;
            Event e = EventOf(EventKind::StateRecord);
            e.actor = m.sender;
            e.view_id = m.view_id;
            // The record is passed on as plain bytes; only its view id is looked at here.
            e.record = std::move(m.data);
            Emit(std::move(e));
            return;
        }
        // Passed on whatever the client is doing, with the kind of the refused request beside the
        // reason.
        case MessageKind::RequestRejected: {
            RequestRejected m;
            if ((err = Decode(bytes, m)) != DecodeError::None) return bad(err);
            Event e = EventOf(EventKind::RequestRejected);
            e.reason = m.reason;
            e.request = m.request;
            Emit(std::move(e));
            return;
        }
        case MessageKind::ProbeReply: return;  // only a probe asks for one
        // Kinds that only a client sends end up here, and so does a Bundle inside a bundle: both
        // count as a protocol error and end the connection.
        default: return bad(DecodeError::UnknownKind);
    }
}

}  // namespace kestrune::rooms
