// The relay's room logic: every incoming message is rate-limited, decoded with bounds, checked
// against the sender's phase, room and ownership, then relayed, cached or refused.
// Depends on room_core.h, protocol.h.
#include "rooms/relay/room_core.h"

#include "rooms/protocol.h"

#include <algorithm>
#include <utility>

namespace kestrune::rooms {

namespace {

// The first byte of an encoded message is its kind, and the kind fixes the channel, so `bytes`
// must not be empty. The channel is worked out before the move empties the buffer. Join alone sets
// `bulk`, for the room description and the history behind it.
void Push(CoreOutput& out, ClientId to, std::vector<std::uint8_t> bytes, bool bulk = false) {
    std::uint8_t channel = ChannelOf(static_cast<MessageKind>(bytes[0]));
    out.messages.push_back({to, channel, std::move(bytes), bulk});
}

// The bytes again, in a buffer the output keeps from earlier messages.
std::vector<std::uint8_t> CopyOf(CoreOutput& out, const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> copy = out.Buffer();
    copy.assign(bytes.begin(), bytes.end());
    return copy;
}

// This overload leaves `bytes` intact, for callers that also put them in the room's cache. Passing
// a client id that is not in the room as `except` simply reaches every member.
void Broadcast(CoreOutput& out, const Room& room, ClientId except, const std::vector<std::uint8_t>& bytes) {
    for (const Member& m : room.members)
        if (m.client != except) Push(out, m.client, CopyOf(out, bytes));
}

// The same for a message nobody keeps: the last member gets the bytes themselves.
void Broadcast(CoreOutput& out, const Room& room, ClientId except, std::vector<std::uint8_t>&& bytes) {
    // `last` trails one receiver behind, so a copy is made only once another receiver is known.
    // With members 1, 2, 3 and 1 excepted, 2 gets a copy when 3 is reached and 3 gets the
    // original; a single receiver costs no copy at all.
    const Member* last = nullptr;
    for (const Member& m : room.members) {
        if (m.client == except) continue;
        if (last) Push(out, last->client, CopyOf(out, bytes));
        last = &m;
    }
    if (last) Push(out, last->client, std::move(bytes));
}

std::string ClientLabel(ClientId id) { return "client " + std::to_string(id); }

std::string RoomName(std::uint64_t serial) { return "room-" + std::to_string(serial); }

// A create that names no size asks for the largest room.
std::uint8_t MaxPlayersOf(const CreateRoom& m) {
    return m.max_players == 0 ? static_cast<std::uint8_t>(kMaxRoomPlayers) : m.max_players;
}

}  // namespace

RoomCore::RoomCore(RoomCoreSettings settings) : settings_(std::move(settings)) {
    // The welcome message carries this list; keep only what fits it so both ends agree.
    auto& calls = settings_.any_member_calls;
    // Names that are empty, too long or not printable ASCII go first, so they don't use up places
    // in the limit below. The characters are taken as unsigned, so bytes from 0x80 up compare
    // above 0x7E instead of turning negative on platforms where char is signed.
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const std::string& s) {
                                   return s.empty() || s.size() > kMaxNameLength ||
                                          std::any_of(s.begin(), s.end(),
                                                      [](unsigned char ch) { return ch < 0x20 || ch > 0x7E; });
                               }),
                calls.end());
    if (calls.size() > kMaxAnyMemberCalls) calls.resize(kMaxAnyMemberCalls);
}

// Null for an unknown client as well as for one outside a room. The lookup goes by the stored
// serial, not by the in_room pointer the message handlers use.
const Room* RoomCore::RoomOf(ClientId id) const {
    const ClientRecord* c = clients_.Find(id);
    if (c == nullptr || c->phase != Phase::InRoom) return nullptr;
    auto r = rooms_.find(c->room);
    return r == rooms_.end() ? nullptr : &r->second;
}

void RoomCore::Connect(ClientId id, const std::string& address, std::uint64_t now_ms, CoreOutput& out) {
    if (clients_.Find(id) != nullptr) return;  // a transport never reuses an id; ignore if it does
    DisconnectCause refuse = DisconnectCause::None;
    // The total is tested first, so a full server reports ServerFull even to an address that is
    // over its own limit too.
    if (clients_.Size() >= settings_.max_clients) refuse = DisconnectCause::ServerFull;
    else if (per_address_[address] >= settings_.max_clients_per_address) refuse = DisconnectCause::AddressLimit;
    if (refuse != DisconnectCause::None) {
        // Reading per_address_ with [] inserts a zero count for a new address. It is erased again
        // here, or refused addresses would pile up in the map.
        if (per_address_[address] == 0) per_address_.erase(address);
        out.log.push_back("rejected " + ClientLabel(id) + " from " + address + ": " + DisconnectCauseName(refuse));
        out.kicks.push_back({id, refuse});
        return;
    }
    ClientRecord c;
    c.address = address;
    c.connected_at = now_ms;
    c.messages = RateLimiter(settings_.messages_per_second, settings_.message_burst, now_ms);
    c.bytes = RateLimiter(settings_.bytes_per_second, settings_.byte_burst, now_ms);
    clients_[id] = std::move(c);
    // Counted only once the client is accepted. Disconnect and Kick each take it back when they
    // erase the record, so the count equals the address's records.
    ++per_address_[address];
    out.log.push_back(ClientLabel(id) + " connected from " + address);
}

void RoomCore::Disconnect(ClientId id, std::uint64_t, CoreOutput& out) {
    ClientRecord* found = clients_.Find(id);
    // A client that was kicked has no record left, so a disconnect reported for it later ends here
    // and its address is not counted down twice.
    if (found == nullptr) return;
    ClientRecord& c = *found;
    if (c.phase == Phase::InRoom) Leave(id, c, out);
    Forget(c, out);
    out.log.push_back(ClientLabel(id) + " disconnected" +
                      (c.drops ? " (" + std::to_string(c.drops) + " messages dropped)" : std::string()));
    // The record must outlive this line: `c` refers into clients_, and its address is the key
    // being counted down.
    if (--per_address_[c.address] == 0) per_address_.erase(c.address);
    clients_.Erase(id);
}

// Ends a client from the server's side: the room, a pending create, the address count and the
// record are settled now, and the entry in out.kicks names the connection to close. The caller's
// ClientRecord reference is dead afterwards, which is why handlers return straight after a kick.
void RoomCore::Kick(ClientId id, DisconnectCause cause, const std::string& why, CoreOutput& out) {
    ClientRecord* found = clients_.Find(id);
    if (found == nullptr) return;
    ClientRecord& c = *found;
    out.log.push_back("kicked " + ClientLabel(id) + " (" + c.address + "): " + DisconnectCauseName(cause) + ", " + why);
    // The room carries on without it: the others see it leave now.
    if (c.phase == Phase::InRoom) Leave(id, c, out);
    // Must come before Erase, since it reads the pending create from the record.
    Forget(c, out);
    if (--per_address_[c.address] == 0) per_address_.erase(c.address);
    clients_.Erase(id);
    out.kicks.push_back({id, cause});
}

// The count goes on after the log falls silent: a client with ten drops leaves three lines here,
// and Disconnect then reports all ten.
void RoomCore::Drop(ClientId id, ClientRecord& c, const std::string& why, CoreOutput& out) {
    // A few lines per client are enough to diagnose; a flood of them would drown the log.
    if (++c.drops <= 3) out.log.push_back("dropped a message from " + ClientLabel(id) + ": " + why);
}

// The milder answer next to Kick: the client stays connected and learns which kind of request
// failed and why. It counts as a drop, so it shares the limit of three log lines.
void RoomCore::Reject(ClientId id, ClientRecord& c, std::uint8_t request, const std::string& why, CoreOutput& out) {
    Drop(id, c, why, out);
    Push(out, id, Encode(RequestRejected{static_cast<MessageKind>(request), why}));
}

void RoomCore::Tick(std::uint64_t now_ms, CoreOutput& out) {
    // The scan visits every client, so it runs at most four times a second. After a scan at 1000,
    // a call at 1249 returns and one at 1250 scans; a late client may therefore stay a little
    // beyond its timeout.
    if (now_ms < last_hello_scan_ms_ + 250) return;
    last_hello_scan_ms_ = now_ms;
    // The ids are gathered first because Kick erases from clients_, which must not happen while
    // ForEach is walking it.
    std::vector<ClientId> late;
    clients_.ForEach([&](ClientId id, const ClientRecord& c) {
        if (c.phase == Phase::AwaitingHello && now_ms >= c.connected_at + settings_.hello_timeout_ms)
            late.push_back(id);
    });
    std::sort(late.begin(), late.end());  // a stable order for the log and the kicks
    for (ClientId id : late) Kick(id, DisconnectCause::HelloTimeout, "no hello in time", out);
}

// Takes from the same two limiters as Receive, so a bundle of three messages costs four from the
// message allowance: one here and three there. False means the client is unknown or has just been
// kicked, and the rest of its bundle should not be handled.
bool RoomCore::Charge(ClientId id, std::size_t bytes, std::uint64_t now_ms, CoreOutput& out) {
    ClientRecord* found = clients_.Find(id);
    if (found == nullptr) return false;
    ClientRecord& c = *found;
    // A bundle counts as a message of its own and so do the messages in it: an empty or repeated
    // bundle is not free.
    if (!c.messages.Take(1, now_ms)) {
        Kick(id, DisconnectCause::RateLimit, "too many datagrams", out);
        return false;
    }
    if (!c.bytes.Take(static_cast<double>(bytes), now_ms)) {
        Kick(id, DisconnectCause::RateLimit, "too many bytes", out);
        return false;
    }
    return true;
}

void RoomCore::Receive(ClientId id, std::uint8_t channel, std::span<const std::uint8_t> bytes, std::uint64_t now_ms,
                       CoreOutput& out) {
    ClientRecord* found = clients_.Find(id);
    if (found == nullptr) return;  // ended already
    ClientRecord& c = *found;
    // Both limits are charged before anything is decoded, so malformed input uses up the allowance
    // like the rest. Kick returns nothing, so `return Kick(...)` is just a kick followed by
    // leaving the function before `c` is touched again.
    if (!c.messages.Take(1, now_ms)) return Kick(id, DisconnectCause::RateLimit, "too many messages", out);
    if (!c.bytes.Take(static_cast<double>(bytes.size()), now_ms))
        return Kick(id, DisconnectCause::RateLimit, "too many bytes", out);

    MessageKind kind{};
    DecodeError e = ReadKind(bytes, kind);
    if (e != DecodeError::None) return Kick(id, DisconnectCause::MalformedMessage, DecodeErrorName(e), out);
    // The channel follows from the kind, by the same ChannelOf that Push uses for sending. A
    // message on another channel would not have the delivery its kind relies on.
    if (channel != ChannelOf(kind))
        return Kick(id, DisconnectCause::ProtocolViolation,
                    std::string(MessageKindName(kind)) + " on channel " + std::to_string(channel), out);
    // Until its hello is accepted a client may only probe and ping. The handlers below can thus
    // take it that the sender is either in the service or in a room.
    if (c.phase == Phase::AwaitingHello && kind != MessageKind::Hello && kind != MessageKind::Probe &&
        kind != MessageKind::Ping)
        return Kick(id, DisconnectCause::ProtocolViolation, std::string(MessageKindName(kind)) + " before hello", out);

    switch (kind) {
        case MessageKind::Hello: return OnHello(id, c, bytes, out);
        case MessageKind::Probe: return OnProbe(id, c, bytes, out);
        case MessageKind::Ping: return OnPing(id, bytes, out);
        case MessageKind::JoinRandom: return OnJoinRandom(id, c, bytes, out);
        case MessageKind::CreateRoom: return OnCreateRoom(id, c, bytes, out);
        case MessageKind::CloseRoom: return OnCloseRoom(id, c, bytes, out);
        case MessageKind::CreateObject: return OnCreateObject(id, c, bytes, out);
        case MessageKind::RemoteCall: return OnRemoteCall(id, c, bytes, out);
        case MessageKind::StateRecord: return OnStateRecord(id, c, bytes, out);
        // A client joins by name after a Redirect, and those are sent only when a directory is in
        // use. Without one the message is treated like the kinds that only a server sends, and the
        // client is kicked.
        case MessageKind::JoinRoom:
            if (settings_.directory) return OnJoinRoom(id, c, bytes, out);
            [[fallthrough]];
        default:
            return Kick(id, DisconnectCause::ProtocolViolation,
                        std::string("server message ") + MessageKindName(kind) + " from a client", out);
    }
}

// Decodes into `m`, or kicks the sender. On false the record behind the caller's `c` is already
// erased, so handlers return without touching it. bytes[0] can be read for the log because Receive
// has already got a kind out of these bytes.
template <class Message>
bool RoomCore::Decoded(ClientId id, std::span<const std::uint8_t> bytes, Message& m, CoreOutput& out) {
    DecodeError err = Decode(bytes, m);
    if (err == DecodeError::None) return true;
    Kick(id, DisconnectCause::MalformedMessage,
         std::string(MessageKindName(static_cast<MessageKind>(bytes[0]))) + ": " + DecodeErrorName(err), out);
    return false;
}

void RoomCore::OnHello(ClientId id, ClientRecord& c, std::span<const std::uint8_t> bytes, CoreOutput& out) {
    if (c.phase != Phase::AwaitingHello) return Kick(id, DisconnectCause::ProtocolViolation, "second hello", out);
    Hello m;
    if (!Decoded(id, bytes, m, out)) return;
    if (m.protocol != kProtocolVersion)
        return Kick(
            id, DisconnectCause::ProtocolMismatch,
            "protocol " + std::to_string(m.protocol) + ", this server speaks " + std::to_string(kProtocolVersion), out);
    // Overload turns away newcomers here and new rooms in OnCreateRoom and CreatePlaced. Clients
    // already in the service can still join rooms that exist.
    if (refusing_) return Kick(id, DisconnectCause::ServerFull, "overloaded: no new clients for now", out);
    c.version = m.game_version;
    c.phase = Phase::InService;
    out.log.push_back(ClientLabel(id) + " entered the service with version \"" + c.version + "\"");
    // Sends the list as the constructor trimmed it, the same one AnyMemberMayCall consults, so the
    // client knows which calls will be let through.
    Push(out, id, Encode(Welcome{kProtocolVersion, settings_.any_member_calls}));
}

// Answered in whatever phase the client is and changes nothing in its record, so a client can
// probe without ever saying hello.
void RoomCore::OnProbe(ClientId id, ClientRecord&, std::span<const std::uint8_t> bytes, CoreOutput& out) {
    Probe m;
    if (!Decoded(id, bytes, m, out)) return;
    Push(out, id, Encode(ProbeReply{}));
}

void RoomCore::OnPing(ClientId id, std::span<const std::uint8_t> bytes, CoreOutput& out) {
    Ping m;
    if (!Decoded(id, bytes, m, out)) return;
    // The stamp goes back unchanged and nothing is remembered about it, so the sender can match
    // the reply to its ping.
    Push(out, id, Encode(Pong{m.stamp}));
}

void RoomCore::OnJoinRandom(ClientId id, ClientRecord& c, std::span<const std::uint8_t> bytes, CoreOutput& out) {
    JoinRandom m;
    if (!Decoded(id, bytes, m, out)) return;
    if (c.phase == Phase::InRoom)
        return Reject(id, c, static_cast<std::uint8_t>(MessageKind::JoinRandom), "already in a room", out);
    // With a directory the join only starts here. The request waits in the record until
    // DirectoryAnswered finishes it, and `placing` turns away further joins and creates until
    // then, as a record has space for one pending request.
    if (settings_.directory) {
        if (c.placing)
            return Reject(id, c, static_cast<std::uint8_t>(MessageKind::JoinRandom), "a join is under way", out);
        c.placing = true;
        out.directory_joins.push_back({id, c.version, m.expected, m.expected_max_players});
        // The move has to follow the line above, which still copies the expected properties out of
        // `m`.
        c.join = std::move(m);
        return;
    }
    JoinHere(id, c, m, out);
}

// Matches among this node's rooms only and takes the first that fits. When none does, the client
// stays in the service and is told so; no room is made for it.
void RoomCore::JoinHere(ClientId id, ClientRecord& c, const JoinRandom& m, CoreOutput& out) {
    for (auto& [serial, room] : rooms_) {
        if (room.Offers(c.version, m.expected, m.expected_max_players)) {
            Join(id, c, room, out);
            return;
        }
    }
    Push(out, id, Encode(JoinRandomFailed{"no open room matches"}));
}

// Finishes what OnJoinRandom or PlaceCreate began. A non-empty address means a room on another
// node; a room name alone means one on this node; neither means the directory had no match, or no
// answer at all if `failed` is set.
void RoomCore::DirectoryAnswered(ClientId id, const std::string& address, const std::string& room_name, bool failed,
                                 CoreOutput& out) {
    ClientRecord* found = clients_.Find(id);
    if (found == nullptr || !found->placing) return;  // gone meanwhile
    ClientRecord& c = *found;
    // Cleared before the branches, so that whichever way this ends the client can ask again.
    c.placing = false;
    if (c.creating != 0) return CreatePlaced(id, c, address, room_name, failed, out);
    if (c.phase == Phase::InRoom) return;
    JoinRandom m = std::move(c.join);
    if (!address.empty()) {
        out.log.push_back(ClientLabel(id) + " sent to " + room_name + " on " + address);
        Push(out, id, Encode(Redirect{address, room_name}));
        return;
    }
    if (failed) out.log.push_back(ClientLabel(id) + ": the directory gave no answer, matching here");
    // The directory's choice may be out of date, so the room is asked again whether it still takes
    // this client. If it is gone, filled or closed, or none was named, the join falls back to
    // matching here.
    if (Room* room = room_name.empty() ? nullptr : RoomNamed(room_name);
        room && room->Offers(c.version, m.expected, m.expected_max_players))
        return Join(id, c, *room, out);
    JoinHere(id, c, m, out);
}

void RoomCore::OnJoinRoom(ClientId id, ClientRecord& c, std::span<const std::uint8_t> bytes, CoreOutput& out) {
    JoinRoom m;
    if (!Decoded(id, bytes, m, out)) return;
    if (c.phase == Phase::InRoom || c.placing)
        return Reject(id, c, static_cast<std::uint8_t>(MessageKind::JoinRoom), "already in or joining a room", out);
    // The slot the directory promised may have gone meanwhile: the game then makes a room of its own.
    Room* room = RoomNamed(m.room_name);
    // An empty property list and a size of 0 switch those two tests off. Version, open, visible
    // and free places still count, as they do for a random join.
    if (!room || !room->Offers(c.version, {}, 0)) {
        Push(out, id, Encode(JoinRandomFailed{"the room is gone"}));
        return;
    }
    Join(id, c, *room, out);
}

// A walk over all rooms, because they are keyed by serial and not by name. The pointer lasts until
// Leave erases the room with its last member.
Room* RoomCore::RoomNamed(const std::string& name) {
    for (auto& [serial, room] : rooms_)
        if (room.name == name) return &room;
    return nullptr;
}

const Room* RoomCore::FindRoom(const std::string& name) const {
    for (const auto& [serial, room] : rooms_)
        if (room.name == name) return &room;
    return nullptr;
}

// Hands on a name, not a reference, because Leave erases an emptied room right after reporting it.
// The same name may be listed more than once in one output.
void RoomCore::Changed(const Room& room, CoreOutput& out) const {
    if (settings_.directory) out.changed_rooms.push_back(room.name);
}

void RoomCore::OnCreateRoom(ClientId id, ClientRecord& c, std::span<const std::uint8_t> bytes, CoreOutput& out) {
    CreateRoom m;
    if (!Decoded(id, bytes, m, out)) return;
    if (c.phase == Phase::InRoom) {
        // Counted like a refusal from Reject, but answered with CreateRoomFailed, the reply that
        // belongs to a create.
        Drop(id, c, "create room while in a room", out);
        Push(out, id, Encode(CreateRoomFailed{"already in a room"}));
        return;
    }
    if (c.placing)
        return Reject(id, c, static_cast<std::uint8_t>(MessageKind::CreateRoom), "a join or create is under way", out);
    // Two players who ask for a room at the same moment both find none and both create one, and
    // would wait apart for ever: a create that matchmaking could have answered with an open room
    // made with the same options joins that room instead, on this node or, through the directory,
    // on any node. Matchmaking sees only properties listed for the lobby.
    bool matchable = m.visible && m.open && !m.lobby_properties.empty() &&
                     std::all_of(m.custom.begin(), m.custom.end(), [&](const auto& property) {
                         return std::find(m.lobby_properties.begin(), m.lobby_properties.end(), property.first) !=
                                m.lobby_properties.end();
                     });
    if (matchable) {
        if (settings_.directory) return PlaceCreate(id, c, std::move(m), out);
        if (Room* room = LikeOpenRoom(c, m)) {
            out.log.push_back(ClientLabel(id) + " asked for a room like " + room->name + ", which is open: joins it");
            return Join(id, c, *room, out);
        }
    }
    // Tested only after matching, since joining a room that is already open adds none to an
    // overloaded server.
    if (refusing_) {
        Drop(id, c, "create room while overloaded", out);
        Push(out, id, Encode(CreateRoomFailed{"server full"}));
        return;
    }
    MakeRoom(id, c, next_room_serial_++, std::move(m), true, out);
}

// Offers alone would be too generous: it accepts a room that has more properties than were asked
// for. A room with map and mode offers itself to a request for map alone, but is not the room this
// client wanted to create. The lobby lists are compared in order as well.
Room* RoomCore::LikeOpenRoom(const ClientRecord& c, const CreateRoom& m) {
    std::uint8_t max = MaxPlayersOf(m);
    for (auto& [serial, room] : rooms_)
        if (room.custom == m.custom && room.lobby_properties == m.lobby_properties &&
            room.Offers(c.version, m.custom, max))
            return &room;
    return nullptr;
}

void RoomCore::PlaceCreate(ClientId id, ClientRecord& c, CreateRoom&& m, CoreOutput& out) {
    DirectoryCreate d;
    d.client = id;
    // The serial is taken before the room exists, because the directory needs the name that
    // MakeRoom will later derive from it. If the client ends up in another room the number is just
    // skipped. A non-zero value also marks the pending request as a create and not a random join.
    c.creating = next_room_serial_++;
    d.room.name = RoomName(c.creating);
    d.room.version = c.version;
    d.room.max_players = MaxPlayersOf(m);
    // The creator's own place is already taken off: a room for 8 is announced with 7 free. One for
    // a single player has 0 and is not registered, as nobody else could join it.
    d.room.free_slots = static_cast<std::uint8_t>(d.room.max_players - 1);
    // What the directory matches on: a room with the same properties, and only these, for the lobby.
    for (const std::string& key : m.lobby_properties)
        if (auto it = m.custom.find(key); it != m.custom.end()) d.room.lobby[key] = it->second;
    // While overloaded, CreatePlaced would refuse to make the room, so the directory is not asked
    // to list it.
    d.register_room = !refusing_ && d.room.free_slots > 0;
    c.registering = d.register_room;
    c.placing = true;
    // Moved last, after the name, size and lobby values have been read from `m`. CreatePlaced
    // takes it back out of the record.
    c.create = std::move(m);
    out.directory_creates.push_back(std::move(d));
}

void RoomCore::CreatePlaced(ClientId id, ClientRecord& c, const std::string& address, const std::string& room_name,
                            bool failed, CoreOutput& out) {
    // Resetting the serial here keeps a later random join by this client from being taken for a
    // create when its answer comes.
    std::uint64_t serial = std::exchange(c.creating, 0);
    CreateRoom m = std::move(c.create);
    // True only if registration was asked for and the answer named no other room. The directory
    // then already lists the new room under the reserved name.
    bool registered = c.registering && !failed && address.empty() && room_name.empty();
    c.registering = false;
    if (!address.empty()) {
        out.log.push_back(ClientLabel(id) + " asked for a room like " + room_name + " on " + address +
                          ", which is open: sent there");
        Push(out, id, Encode(Redirect{address, room_name}));
        return;
    }
    std::uint8_t max = MaxPlayersOf(m);
    Room* room = nullptr;
    if (!room_name.empty()) {
        room = RoomNamed(room_name);
        // The client must get a room either way, so a match that no longer fits leads on to making
        // its own below.
        if (room && !room->Offers(c.version, m.custom, max)) room = nullptr;  // filled or gone meanwhile
    } else if (failed) {
        out.log.push_back(ClientLabel(id) + ": the directory gave no answer, matching here");
        room = LikeOpenRoom(c, m);
    }
    if (room) {
        out.log.push_back(ClientLabel(id) + " asked for a room like " + room->name + ", which is open: joins it");
        return Join(id, c, *room, out);
    }
    // A room the directory already lists is made even if overload began meanwhile; refusing it
    // would leave others being sent to a room that does not exist.
    if (!registered && refusing_) {
        Drop(id, c, "create room while overloaded", out);
        Push(out, id, Encode(CreateRoomFailed{"server full"}));
        return;
    }
    // Reports the room only if the directory has not registered it already.
    MakeRoom(id, c, serial, std::move(m), !registered, out);
}

void RoomCore::MakeRoom(ClientId id, ClientRecord& c, std::uint64_t serial, CreateRoom&& m, bool report,
                        CoreOutput& out) {
    Room room;
    room.serial = serial;
    room.name = RoomName(serial);
    room.version = c.version;
    room.max_players = MaxPlayersOf(m);
    room.custom = std::move(m.custom);
    room.lobby_properties = std::move(m.lobby_properties);
    room.visible = m.visible;
    room.open = m.open;
    // Join stores the room's address in the client record, so it must be given the element inside
    // rooms_ and not the local `room`, which has been moved from. The room has no members or
    // master until that Join.
    Room& placed = rooms_.emplace(room.serial, std::move(room)).first->second;
    out.log.push_back(ClientLabel(id) + " created " + placed.name + " (version \"" + placed.version + "\", " +
                      std::to_string(placed.max_players) + " players)");
    Join(id, c, placed, out, report);
}

// For a client that goes while its create is at the directory. The room may be listed there but
// will never be made, so its name is reported as changed. Changed can't be used, as there is no
// Room to pass.
void RoomCore::Forget(const ClientRecord& c, CoreOutput& out) const {
    if (c.placing && c.creating != 0 && c.registering) out.changed_rooms.push_back(RoomName(c.creating));
}

void RoomCore::OnCloseRoom(ClientId id, ClientRecord& c, std::span<const std::uint8_t> bytes, CoreOutput& out) {
    CloseRoom m;
    if (!Decoded(id, bytes, m, out)) return;
    if (c.phase != Phase::InRoom)
        return Reject(id, c, static_cast<std::uint8_t>(MessageKind::CloseRoom), "not in a room", out);
    Room& room = *c.in_room;
    // Closing twice logs once. Members stay in a closed room; Offers just stops matching it.
    if (room.open) out.log.push_back(ClientLabel(id) + " closed " + room.name);
    room.open = false;
    Changed(room, out);
}

void RoomCore::OnCreateObject(ClientId id, ClientRecord& c, std::span<const std::uint8_t> bytes, CoreOutput& out) {
    CreateObject m;
    if (!Decoded(id, bytes, m, out)) return;
    constexpr auto kind = static_cast<std::uint8_t>(MessageKind::CreateObject);
    if (c.phase != Phase::InRoom) return Reject(id, c, kind, "not in a room", out);
    Room& room = *c.in_room;
    // The id must be positive, lie in the sender's own block and not be a multiple of
    // kViewIdsPerActor. As each actor creates only within its block, two members can't claim the
    // same id at the same moment.
    if (m.view_id <= 0 || ActorOfView(m.view_id) != c.actor || m.view_id % kViewIdsPerActor == 0)
        return Reject(id, c, kind,
                      "view id " + std::to_string(m.view_id) + " is not one of actor " + std::to_string(c.actor) + "'s",
                      out);
    // Keeps the rule AddObject relies on, that an id occurs once in the sorted list.
    if (room.FindObject(m.view_id) != nullptr)
        return Reject(id, c, kind, "view id " + std::to_string(m.view_id) + " is in use", out);
    if (m.group != 0) return Reject(id, c, kind, "only interest group 0 exists", out);

    std::vector<std::uint8_t> created =
        Encode(ObjectCreated{m.view_id, c.actor, m.template_name, m.position, m.rotation, m.group});
    // An object left out of the cache would be seen by the present members but not by later
    // joiners, so a full cache ends the sender instead of relaying uncached.
    if (!CacheHasRoom(room, created.size()))
        return Kick(id, DisconnectCause::CacheLimit, room.name + " cache is full", out);
    // The object, the byte count and the cache entry change together: DropCache later subtracts
    // exactly the size added here. The creator is left out of the broadcast, while joiners get the
    // same bytes from the cache.
    room.AddObject(NetObject{m.view_id, c.actor});
    room.cache_bytes += created.size();
    room.cache.push_back({c.actor, m.view_id, created});
    Broadcast(out, room, id, created);
}

void RoomCore::OnRemoteCall(ClientId id, ClientRecord& c, std::span<const std::uint8_t> bytes, CoreOutput& out) {
    // Read in place and passed on as it came: a call is checked, never rebuilt.
    RemoteCallView m;
    if (!Decoded(id, bytes, m, out)) return;
    constexpr auto kind = static_cast<std::uint8_t>(MessageKind::RemoteCall);
    if (c.phase != Phase::InRoom) return Reject(id, c, kind, "not in a room", out);
    Room& room = *c.in_room;
    // Scene views have no entry in room.objects, so there is no owner to check and any member's
    // call on them passes. For other views the caller must own the object or use a method from the
    // any-member list.
    if (!IsSceneView(m.view_id)) {
        const NetObject* obj = room.FindObject(m.view_id);
        if (obj == nullptr)
            return Reject(id, c, kind,
                          "call " + std::string(m.method) + " on unknown view id " + std::to_string(m.view_id), out);
        if (obj->owner != c.actor && !AnyMemberMayCall(m.method))
            return Reject(
                id, c, kind,
                "call " + std::string(m.method) + " on view id " + std::to_string(m.view_id) + " it does not own", out);
    }
    std::vector<std::uint8_t> relayed = out.Buffer();
    // The sender's number comes from the server's own record, so a client can't speak as another
    // actor. `m` only looks into `bytes` and must not be kept beyond this call.
    EncodeRelayed(c.actor, m, relayed);
    if (!m.buffered) return Broadcast(out, room, id, std::move(relayed));
    if (!CacheHasRoom(room, relayed.size()))
        return Kick(id, DisconnectCause::CacheLimit, room.name + " cache is full", out);
    room.cache_bytes += relayed.size();
    // Filed under both the caller and the view, so the call leaves the cache when either its
    // sender or the object's owner leaves. A replay then never calls on an object the joiner was
    // not given.
    room.cache.push_back({c.actor, m.view_id, relayed});
    Broadcast(out, room, id, relayed);
}

void RoomCore::OnStateRecord(ClientId id, ClientRecord& c, std::span<const std::uint8_t> bytes, CoreOutput& out) {
    StateRecordView m;
    if (!Decoded(id, bytes, m, out)) return;
    // State records are unreliable and frequent: refusals are dropped silently, never answered.
    if (c.phase != Phase::InRoom) return Drop(id, c, "state record outside a room", out);
    Room& room = *c.in_room;
    // Scene objects have no owner, so the master speaks for them, and the right moves on when
    // Leave picks a new master. Unlike calls, state has no list of exceptions: only the owner's
    // records pass for other objects.
    if (IsSceneView(m.view_id)) {
        if (c.actor != room.master_actor) return Drop(id, c, "scene state record from a non-master", out);
    } else {
        const NetObject* obj = room.FindObject(m.view_id);
        if (obj == nullptr) return Drop(id, c, "state record for unknown view id " + std::to_string(m.view_id), out);
        if (obj->owner != c.actor)
            return Drop(id, c, "state record for view id " + std::to_string(m.view_id) + " it does not own", out);
    }
    std::vector<std::uint8_t> relayed = out.Buffer();
    EncodeRelayed(c.actor, m, relayed);
    // State is not cached, so the buffer itself can go to the last receiver. A joiner sees an
    // object as it was created until its owner's next record.
    Broadcast(out, room, id, std::move(relayed));
}

// The caller has checked Offers or has just made the room; neither the size nor the version is
// tested again here.
void RoomCore::Join(ClientId id, ClientRecord& c, Room& room, CoreOutput& out, bool report) {
    // Numbers only go up, so those of leavers are not handed out again. If 1 and 3 are present
    // after 2 left, the newcomer becomes 4 and its JoinedRoom lists 1, 3, 4.
    std::int32_t actor = room.next_actor++;
    room.members.push_back({id, actor});
    if (room.members.size() == 1) room.master_actor = actor;
    c.phase = Phase::InRoom;
    c.room = room.serial;
    // Spares the handlers a lookup per message. It holds as long as the client is a member,
    // because a room is erased only once it is empty, and Leave clears the pointer first.
    c.in_room = &room;
    c.actor = actor;

    JoinedRoom joined;
    joined.room_name = room.name;
    joined.actor = actor;
    joined.master_actor = room.master_actor;
    joined.max_players = room.max_players;
    joined.custom = room.custom;
    for (const Member& m : room.members) joined.actors.push_back(m.actor);
    // Goes out before the history, so the client knows its room, its own number and the master
    // before the first object arrives.
    Push(out, id, Encode(joined), true);
    // The join history, in send order: each creation precedes the calls about its object.
    for (const CacheEntry& e : room.cache) Push(out, id, e.bytes, true);
    Broadcast(out, room, id, Encode(PlayerEntered{actor}));
    out.log.push_back(ClientLabel(id) + " joined " + room.name + " as actor " + std::to_string(actor) + " (" +
                      std::to_string(room.members.size()) + "/" + std::to_string(room.max_players) + ")");
    if (report) Changed(room, out);
}

void RoomCore::Leave(ClientId id, ClientRecord& c, CoreOutput& out) {
    // Looked up before c.room is cleared below. The record is reset first, so it no longer points
    // at the room if that is erased further down.
    auto rit = rooms_.find(c.room);
    c.phase = Phase::InService;
    c.room = 0;
    c.in_room = nullptr;
    if (rit == rooms_.end()) return;
    Room& room = rit->second;
    std::int32_t actor = c.actor;
    c.actor = 0;
    room.members.erase(
        std::remove_if(room.members.begin(), room.members.end(), [&](const Member& m) { return m.client == id; }),
        room.members.end());

    // The ids are noted before the objects are erased, as both DropCache and the messages to the
    // others need them.
    std::vector<std::int32_t> destroyed;
    for (const NetObject& o : room.objects)
        if (o.owner == actor) destroyed.push_back(o.view_id);
    room.objects.erase(
        std::remove_if(room.objects.begin(), room.objects.end(), [&](const NetObject& o) { return o.owner == actor; }),
        room.objects.end());
    room.DropCache(actor, destroyed);
    // The others hear of the destroyed objects first, then of the leaver, and last of a new
    // master. The leaver itself is already off the member list and gets none of these.
    for (std::int32_t view_id : destroyed) Broadcast(out, room, id, Encode(ObjectDestroyed{view_id}));
    Broadcast(out, room, id, Encode(PlayerLeft{actor}));
    out.log.push_back(ClientLabel(id) + " left " + room.name + " (actor " + std::to_string(actor) + ", " +
                      std::to_string(destroyed.size()) + " objects destroyed)");

    // Has to come before the erase below, after which `room` refers to nothing.
    Changed(room, out);
    if (room.members.empty()) {
        out.log.push_back(room.name + " removed");
        rooms_.erase(rit);
        return;
    }
    if (room.master_actor == actor) {
        // Members are kept in join order, so the longest-staying one takes over: with 1, 3 and 4
        // present, 3 follows when 1 leaves. The list can't be empty here, as an empty room has
        // returned above.
        room.master_actor = room.members.front().actor;
        Broadcast(out, room, id, Encode(MasterSwitched{room.master_actor}));
    }
}

bool RoomCore::CacheHasRoom(const Room& room, std::size_t bytes) const {
    // The entry count must be below its limit because one more is about to be added, while the
    // bytes may reach theirs exactly: with a limit of 1000 and 960 held, 40 more fit and 41 do
    // not.
    return room.cache.size() < settings_.max_cache_entries && room.cache_bytes + bytes <= settings_.max_cache_bytes;
}

bool RoomCore::AnyMemberMayCall(std::string_view method) const {
    const auto& calls = settings_.any_member_calls;
    // An exact, case-sensitive comparison. An empty list means that only owners may call on their
    // objects.
    return std::find(calls.begin(), calls.end(), method) != calls.end();
}

}  // namespace kestrune::rooms
