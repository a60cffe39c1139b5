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

bool printable(const std::string& s, std::size_t max_length) {
    return !s.empty() && s.size() <= max_length &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= 0x20 && c <= 0x7E; });
}

bool valid_actor(std::int32_t actor) { return actor > 0 && actor <= kMaxActorNumber; }

Event event_of(EventKind kind) {
    Event e;
    e.kind = kind;
    return e;
}

}  // namespace

Client::Client(ClientSettings settings) : settings_(settings) {}

Client::~Client() {
    if (transport_) transport_->disconnect(static_cast<std::uint32_t>(DisconnectCause::ClientDisconnect));
}

bool Client::refuse(const std::string& why) {
    last_error_ = why;
    return false;
}

bool Client::connect(const std::string& server_address, const std::string& game_version) {
    if (state_ != ConnectionState::Disconnected) return refuse("already connected or connecting");
    if (!printable(game_version, kMaxVersionLength))
        return refuse("the version string must be 1.." + std::to_string(kMaxVersionLength) + " printable characters");
    std::string error;
    DisconnectCause cause = DisconnectCause::None;
    auto transport = EnetClientTransport::open(server_address, settings_.default_port, error, cause);
    if (!transport) {
        last_error_ = error;
        Event e;
        e.kind = EventKind::ConnectFailed;
        e.cause = cause;
        e.reason = error;
        emit(std::move(e));
        return false;
    }
    return start(std::move(transport), game_version);
}

bool Client::connect(MemoryHub& hub, const std::string& game_version, const std::string& address) {
    if (state_ != ConnectionState::Disconnected) return refuse("already connected or connecting");
    if (!printable(game_version, kMaxVersionLength))
        return refuse("the version string must be 1.." + std::to_string(kMaxVersionLength) + " printable characters");
    return start(hub.connect(address), game_version);
}

bool Client::start(std::unique_ptr<ClientTransport> transport, const std::string& game_version) {
    transport_ = std::move(transport);
    transport_connected_ = false;
    game_version_ = game_version;
    state_ = ConnectionState::Connecting;
    connect_started_ms_ = transport_->now_ms();
    rtt_ms_ = 0;
    last_error_.clear();
    return true;
}

void Client::disconnect() {
    if (!transport_) return;
    end(DisconnectCause::ClientDisconnect, "");
}

bool Client::is_connected() const {
    return state_ == ConnectionState::ConnectedToMaster || state_ == ConnectionState::JoiningRoom ||
           state_ == ConnectionState::CreatingRoom || state_ == ConnectionState::Joined;
}

void Client::end(DisconnectCause cause, const std::string& detail) {
    bool was_in = is_connected();
    if (transport_) {
        // Tell the server why unless it was the one that ended it.
        transport_->disconnect(static_cast<std::uint32_t>(cause));
        transport_.reset();
    }
    leave_room_state();
    state_ = ConnectionState::Disconnected;
    transport_connected_ = false;
    Event e;
    e.kind = was_in ? EventKind::Disconnected : EventKind::ConnectFailed;
    e.cause = cause;
    e.reason = detail;
    if (!detail.empty()) last_error_ = detail;
    emit(std::move(e));
}

void Client::leave_room_state() {
    room_name_.clear();
    actor_ = 0;
    master_actor_ = 0;
    players_.clear();
    room_properties_.clear();
    objects_.clear();
    next_view_n_ = 1;
}

template <class Message>
bool Client::send_checked(const Message& m) {
    if (!transport_) return refuse("not connected");
    std::vector<std::uint8_t> bytes = encode(m);
    // The server decodes with the same rules: check here so a bad request fails at its call.
    Message back;
    if (DecodeError e = decode(bytes, back); e != DecodeError::None)
        return refuse(std::string(message_kind_name(static_cast<MessageKind>(bytes[0]))) + " not sent: " +
                      decode_error_name(e));
    transport_->send(channel_of(static_cast<MessageKind>(bytes[0])), bytes);
    return true;
}

bool Client::join_random_room(const Properties& expected, std::uint8_t expected_max_players) {
    if (state_ != ConnectionState::ConnectedToMaster) return refuse("join needs a connection and no room");
    if (!send_checked(JoinRandom{expected, expected_max_players})) return false;
    state_ = ConnectionState::JoiningRoom;
    return true;
}

bool Client::create_room(const RoomOptions& options) {
    if (state_ != ConnectionState::ConnectedToMaster) return refuse("create needs a connection and no room");
    CreateRoom m{options.max_players, options.custom, options.lobby_properties, options.visible, options.open};
    if (!send_checked(m)) return false;
    state_ = ConnectionState::CreatingRoom;
    return true;
}

bool Client::close_room() {
    if (!in_room()) return refuse("not in a room");
    return send_checked(CloseRoom{});
}

std::int32_t Client::create_object(const std::string& template_name, Vec3 position, Quat rotation,
                                   std::uint8_t group) {
    if (!in_room()) {
        refuse("not in a room");
        return 0;
    }
    if (group != 0) {
        refuse("only interest group 0 exists");
        return 0;
    }
    std::int32_t view_id = 0;
    for (std::int32_t tries = 1; tries < kViewIdsPerActor && view_id == 0; ++tries) {
        std::int32_t candidate = actor_ * kViewIdsPerActor + next_view_n_;
        next_view_n_ = next_view_n_ % (kViewIdsPerActor - 1) + 1;
        if (objects_.count(candidate) == 0) view_id = candidate;
    }
    if (view_id == 0) {
        refuse("all 999 view ids of this actor are in use");
        return 0;
    }
    if (!send_checked(CreateObject{view_id, template_name, position, rotation, group})) return 0;
    objects_[view_id] = actor_;
    return view_id;
}

std::optional<Event> Client::call(std::int32_t view_id, const std::string& method, std::vector<Value> args,
                                  bool buffered) {
    if (!in_room()) {
        refuse("not in a room");
        return std::nullopt;
    }
    if (!is_scene_view(view_id)) {
        auto it = objects_.find(view_id);
        if (it == objects_.end()) {
            refuse("unknown view id " + std::to_string(view_id));
            return std::nullopt;
        }
        bool any_member = std::find(any_member_calls_.begin(), any_member_calls_.end(), method) !=
                          any_member_calls_.end();
        if (it->second != actor_ && !any_member) {
            refuse(method + " on view id " + std::to_string(view_id) + " needs its owner");
            return std::nullopt;
        }
    }
    RemoteCall m{view_id, method, std::move(args), buffered};
    if (!send_checked(m)) return std::nullopt;
    Event local;
    local.kind = EventKind::RemoteCall;
    local.actor = actor_;
    local.view_id = view_id;
    local.method = method;
    local.args = std::move(m.args);
    return local;
}

bool Client::send_state(std::int32_t view_id, std::span<const std::uint8_t> record) {
    if (!in_room()) return refuse("not in a room");
    if (!is_mine(view_id)) return refuse("state of view id " + std::to_string(view_id) + " needs its owner");
    return send_checked(StateRecord{view_id, {record.begin(), record.end()}});
}

bool Client::is_mine(std::int32_t view_id) const {
    if (!in_room()) return false;
    if (is_scene_view(view_id)) return is_master();
    auto it = objects_.find(view_id);
    return it != objects_.end() && it->second == actor_;
}

std::int32_t Client::owner_of(std::int32_t view_id) const {
    auto it = objects_.find(view_id);
    return it == objects_.end() ? 0 : it->second;
}

bool Client::knows_view(std::int32_t view_id) const {
    return in_room() && (is_scene_view(view_id) || objects_.count(view_id) != 0);
}

int Client::wait_handle() const { return transport_ ? transport_->wait_handle() : -1; }

void Client::flush() {
    if (transport_) transport_->flush();
}

std::vector<Event> Client::poll() {
    if (transport_) {
        transport_events_.clear();
        transport_->service(transport_events_);
        for (const TransportEvent& e : transport_events_) {
            handle(e);
            if (!transport_) break;  // the connection ended on this event
        }
    }
    if (transport_) {
        std::uint64_t now = transport_->now_ms();
        if (!is_connected() && now >= connect_started_ms_ + settings_.connect_timeout_ms) {
            end(transport_connected_ ? DisconnectCause::HelloTimeout : DisconnectCause::ServerUnreachable,
                "no answer from the server in " + std::to_string(settings_.connect_timeout_ms) + " ms");
        } else if (is_connected() && now >= next_ping_ms_) {
            next_ping_ms_ = now + settings_.ping_interval_ms;
            send_checked(Ping{static_cast<std::uint32_t>(now)});
        }
    }
    if (transport_) transport_->flush();
    return std::exchange(events_, {});
}

void Client::handle(const TransportEvent& e) {
    switch (e.kind) {
        case TransportEventKind::Connected:
            if (state_ != ConnectionState::Connecting) return;
            transport_connected_ = true;
            state_ = ConnectionState::Authenticating;
            send_checked(Hello{kProtocolMagic, kProtocolVersion, game_version_});
            return;
        case TransportEventKind::Disconnected: {
            DisconnectCause cause =
                transport_connected_ ? cause_from_server_code(e.code) : DisconnectCause::ServerUnreachable;
            transport_.reset();  // the other end is gone: nothing to tell it
            end(cause, "");
            return;
        }
        case TransportEventKind::Received: handle_message(e.bytes); return;
    }
}

void Client::handle_message(std::span<const std::uint8_t> bytes) {
    MessageKind kind{};
    DecodeError err = read_kind(bytes, kind);
    auto bad = [&](DecodeError why) {
        end(DisconnectCause::ServerProtocolError,
            std::string("bad ") + message_kind_name(kind) + " from the server: " + decode_error_name(why));
    };
    if (err != DecodeError::None) return bad(err);

    switch (kind) {
        case MessageKind::Welcome: {
            Welcome m;
            if ((err = decode(bytes, m)) != DecodeError::None) return bad(err);
            if (state_ != ConnectionState::Authenticating) return;
            any_member_calls_ = std::move(m.any_member_calls);
            state_ = ConnectionState::ConnectedToMaster;
            next_ping_ms_ = transport_->now_ms();  // ping at once, so the round trip is known early
            emit(event_of(EventKind::Connected));
            return;
        }
        case MessageKind::Pong: {
            Pong m;
            if ((err = decode(bytes, m)) != DecodeError::None) return bad(err);
            std::uint32_t sample = static_cast<std::uint32_t>(transport_->now_ms()) - m.stamp;
            if (sample > 60'000) return;  // not one of our recent pings
            // Smoothed like ENet's own estimate: one eighth of each new sample.
            rtt_ms_ = rtt_ms_ == 0 ? static_cast<int>(sample)
                                   : static_cast<int>(std::lround(rtt_ms_ * 0.875 + sample * 0.125));
            return;
        }
        case MessageKind::JoinRandomFailed: {
            JoinRandomFailed m;
            if ((err = decode(bytes, m)) != DecodeError::None) return bad(err);
            if (state_ != ConnectionState::JoiningRoom) return;
            state_ = ConnectionState::ConnectedToMaster;
            Event e = event_of(EventKind::JoinRandomFailed);
            e.reason = m.reason;
            emit(std::move(e));
            return;
        }
        case MessageKind::CreateRoomFailed: {
            CreateRoomFailed m;
            if ((err = decode(bytes, m)) != DecodeError::None) return bad(err);
            if (state_ != ConnectionState::CreatingRoom) return;
            state_ = ConnectionState::ConnectedToMaster;
            Event e = event_of(EventKind::CreateRoomFailed);
            e.reason = m.reason;
            emit(std::move(e));
            return;
        }
        case MessageKind::JoinedRoom: {
            JoinedRoom m;
            if ((err = decode(bytes, m)) != DecodeError::None) return bad(err);
            if (state_ != ConnectionState::JoiningRoom && state_ != ConnectionState::CreatingRoom) return;
            if (!valid_actor(m.actor) || !valid_actor(m.master_actor) ||
                std::find(m.actors.begin(), m.actors.end(), m.actor) == m.actors.end())
                return bad(DecodeError::BadValue);
            state_ = ConnectionState::Joined;
            room_name_ = m.room_name;
            actor_ = m.actor;
            master_actor_ = m.master_actor;
            players_ = m.actors;
            room_properties_ = m.custom;
            Event e = event_of(EventKind::JoinedRoom);
            e.actor = m.actor;
            e.is_master = m.actor == m.master_actor;
            e.room_name = m.room_name;
            emit(std::move(e));
            return;
        }
        case MessageKind::PlayerEntered: {
            PlayerEntered m;
            if ((err = decode(bytes, m)) != DecodeError::None) return bad(err);
            if (!in_room() || !valid_actor(m.actor)) return;
            if (std::find(players_.begin(), players_.end(), m.actor) == players_.end()) players_.push_back(m.actor);
            Event e = event_of(EventKind::PlayerEntered);
            e.actor = m.actor;
            emit(std::move(e));
            return;
        }
        case MessageKind::PlayerLeft: {
            PlayerLeft m;
            if ((err = decode(bytes, m)) != DecodeError::None) return bad(err);
            if (!in_room()) return;
            auto it = std::find(players_.begin(), players_.end(), m.actor);
            if (it == players_.end()) return;
            players_.erase(it);
            Event e = event_of(EventKind::PlayerLeft);
            e.actor = m.actor;
            emit(std::move(e));
            return;
        }
        case MessageKind::MasterSwitched: {
            MasterSwitched m;
            if ((err = decode(bytes, m)) != DecodeError::None) return bad(err);
            if (!in_room() || std::find(players_.begin(), players_.end(), m.actor) == players_.end()) return;
            master_actor_ = m.actor;
            Event e = event_of(EventKind::MasterSwitched);
            e.actor = m.actor;
            e.is_master = m.actor == actor_;
            emit(std::move(e));
            return;
        }
        case MessageKind::ObjectCreated: {
            ObjectCreated m;
            if ((err = decode(bytes, m)) != DecodeError::None) return bad(err);
            if (!in_room() || !valid_actor(m.owner) || actor_of_view(m.view_id) != m.owner ||
                m.view_id % kViewIdsPerActor == 0 || objects_.count(m.view_id) != 0)
                return;
            objects_[m.view_id] = m.owner;
            Event e = event_of(EventKind::ObjectCreated);
            e.actor = m.owner;
            e.view_id = m.view_id;
            e.template_name = m.template_name;
            e.position = m.position;
            e.rotation = m.rotation;
            e.group = m.group;
            emit(std::move(e));
            return;
        }
        case MessageKind::ObjectDestroyed: {
            ObjectDestroyed m;
            if ((err = decode(bytes, m)) != DecodeError::None) return bad(err);
            if (!in_room() || objects_.erase(m.view_id) == 0) return;
            Event e = event_of(EventKind::ObjectDestroyed);
            e.view_id = m.view_id;
            emit(std::move(e));
            return;
        }
        case MessageKind::RelayedCall: {
            RelayedCall m;
            if ((err = decode(bytes, m)) != DecodeError::None) return bad(err);
            // A call about an object this client does not know (any more) has nothing to run on.
            if (!knows_view(m.view_id)) return;
            Event e = event_of(EventKind::RemoteCall);
            e.actor = m.sender;
            e.view_id = m.view_id;
            e.method = std::move(m.method);
            e.args = std::move(m.args);
            emit(std::move(e));
            return;
        }
        case MessageKind::RelayedState: {
            RelayedState m;
            if ((err = decode(bytes, m)) != DecodeError::None) return bad(err);
            // State may overtake the creation of its object (another channel): drop it then.
            if (!knows_view(m.view_id)) return;
            Event e = event_of(EventKind::StateRecord);
            e.actor = m.sender;
            e.view_id = m.view_id;
            e.record = std::move(m.data);
            emit(std::move(e));
            return;
        }
        case MessageKind::RequestRejected: {
            RequestRejected m;
            if ((err = decode(bytes, m)) != DecodeError::None) return bad(err);
            Event e = event_of(EventKind::RequestRejected);
            e.reason = m.reason;
            e.request = m.request;
            emit(std::move(e));
            return;
        }
        case MessageKind::ProbeReply: return;  // only a probe asks for one
        default: return bad(DecodeError::UnknownKind);
    }
}

}  // namespace kestrune::rooms
