// The relay's logic with no sockets: clients, version partitions, rooms, serial matching, the
// per-room replay cache, view id checks, ownership checks, rate limits and leave handling.
// A transport steps it with (client, message) and sends what it returns; time is the caller's.
// Depends on room.h, room_directory.h, rate_limiter.h, connection_map.h, disconnect_cause.h, protocol.h.
#pragma once

#include "rooms/disconnect_cause.h"
#include "rooms/protocol.h"
#include "rooms/relay/connection_map.h"
#include "rooms/relay/rate_limiter.h"
#include "rooms/relay/room.h"
#include "rooms/relay/room_directory.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrune::rooms {

struct RoomCoreSettings {
    std::size_t max_clients = 4000;
    std::size_t max_clients_per_address = 16;
    std::uint64_t hello_timeout_ms = 5000;
    // Per client. The game sends about 35 state records and up to 60 calls a second.
    double messages_per_second = 500;
    double message_burst = 1000;
    double bytes_per_second = 64 * 1024;
    double byte_burst = 128 * 1024;
    // Per room: object creations plus buffered calls kept for joiners.
    std::size_t max_cache_entries = 256;
    std::size_t max_cache_bytes = 64 * 1024;
    // Calls any member may send about any object of its room: the game sends a fighter's mana on
    // the other fighter's behalf when that fighter gains mana from a hit it landed.
    std::vector<std::string> any_member_calls = {"SyncMana"};
    // Above this share of one core the relay server takes no new clients or rooms, so the rooms it
    // holds keep their latency (0: never).
    double overload_cpu = 0.8;
    // Random joins and new rooms go through a room directory several nodes share (the relay server
    // passes the requests on and the answers back), and rooms that change are reported for it.
    bool directory = false;
};

struct Outgoing {
    ClientId to = 0;
    std::uint8_t channel = 0;
    std::vector<std::uint8_t> bytes;
    // A joiner's room and history: bulk that a transport may send on its reliable channel as it is.
    bool bulk = false;
};

struct Kick {
    ClientId client = 0;
    DisconnectCause cause = DisconnectCause::None;
};

// A random join for the room directory to place.
struct DirectoryJoin {
    ClientId client = 0;
    std::string version;
    Properties expected;
    std::uint8_t expected_max_players = 0;
};

// A new room for the room directory to place: in an open room like it on any node, or as `room`
// (this node's, named already) when there is none and `register_room` is set.
struct DirectoryCreate {
    ClientId client = 0;
    DirectoryRoom room;
    bool register_room = false;
};

// What one step produced: messages to send (in order), connections to end, and log lines; with a
// directory, the joins and new rooms to place and the names of rooms that opened, changed or went.
struct CoreOutput {
    static constexpr std::size_t kSpareBuffers = 4096;
    std::vector<Outgoing> messages;
    std::vector<Kick> kicks;
    std::vector<std::string> log;
    std::vector<DirectoryJoin> directory_joins;
    std::vector<DirectoryCreate> directory_creates;
    std::vector<std::string> changed_rooms;
    // Buffers of messages already sent, for the next ones: the forward path allocates nothing.
    std::vector<std::vector<std::uint8_t>> spare;
    std::vector<std::uint8_t> Buffer() {
        if (spare.empty()) return {};
        std::vector<std::uint8_t> b = std::move(spare.back());
        spare.pop_back();
        return b;
    }
    void Clear() {
        for (Outgoing& m : messages)
            if (m.bytes.capacity() != 0 && spare.size() < kSpareBuffers) spare.push_back(std::move(m.bytes));
        messages.clear();
        kicks.clear();
        log.clear();
        directory_joins.clear();
        directory_creates.clear();
        changed_rooms.clear();
    }
};

class RoomCore {
public:
    explicit RoomCore(RoomCoreSettings settings = {});
    // Its clients point into its rooms: not to be copied.
    RoomCore(const RoomCore&) = delete;
    RoomCore& operator=(const RoomCore&) = delete;

    void Connect(ClientId id, const std::string& address, std::uint64_t now_ms, CoreOutput& out);
    void Receive(ClientId id, std::uint8_t channel, std::span<const std::uint8_t> bytes, std::uint64_t now_ms,
                 CoreOutput& out);
    // The transport lost the client (or finished ending a kicked one, which is ignored).
    void Disconnect(ClientId id, std::uint64_t now_ms, CoreOutput& out);
    // Ends clients that never said hello.
    void Tick(std::uint64_t now_ms, CoreOutput& out);
    // While refusing, a hello is answered with ServerFull and a new room with "server full"; the
    // clients and rooms already here carry on, and joins into open rooms still happen.
    void SetRefusingNewRooms(bool refusing) { refusing_ = refusing; }
    bool RefusingNewRooms() const { return refusing_; }
    // Where the directory placed a client's random join or new room: a room here (`room`), a room on
    // another node (`address`), or none (`address` and `room` empty; `failed` when it could not
    // answer). A new room that found none is made here, under the name the directory was given.
    void DirectoryAnswered(ClientId id, const std::string& address, const std::string& room, bool failed,
                           CoreOutput& out);
    // A room by its name, or null.
    const Room* FindRoom(const std::string& name) const;
    // Ends a client for what its transport found wrong (an undecodable bundle, say).
    void Kick(ClientId id, DisconnectCause cause, const std::string& why, CoreOutput& out);
    // Counts one datagram against the client's message and byte limits; false when it was ended.
    bool Charge(ClientId id, std::size_t bytes, std::uint64_t now_ms, CoreOutput& out);

    std::size_t ClientCount() const { return clients_.Size(); }
    std::size_t RoomCount() const { return rooms_.size(); }
    // The room a client is in, or null (for tests and status).
    const Room* RoomOf(ClientId id) const;
    const RoomCoreSettings& Settings() const { return settings_; }

private:
    enum class Phase : std::uint8_t { AwaitingHello, InService, InRoom };

    struct ClientRecord {
        // What every message reads first, side by side (two cache lines instead of three).
        Phase phase = Phase::AwaitingHello;
        std::int32_t actor = 0;
        Room* in_room = nullptr;  // its room while InRoom (rooms_ keeps its nodes in place; one goes only once empty)
        RateLimiter messages;
        RateLimiter bytes;
        std::uint64_t room = 0;  // that room's serial
        std::string address;
        std::string version;
        std::uint64_t connected_at = 0;
        std::uint64_t drops = 0;
        bool placing = false;        // its random join or new room is with the directory
        JoinRandom join;             // that join, to match here when the directory cannot
        std::uint64_t creating = 0;  // while a new room is placed: the serial its room will have here
        bool registering = false;    // and the directory registers that room when it finds none
        CreateRoom create;           // the request itself
    };

    void Drop(ClientId id, ClientRecord& c, const std::string& why, CoreOutput& out);
    void Reject(ClientId id, ClientRecord& c, std::uint8_t request, const std::string& why, CoreOutput& out);

    // Decodes, or kicks the sender for a malformed message and returns false.
    template <class Message>
    bool Decoded(ClientId id, std::span<const std::uint8_t> bytes, Message& m, CoreOutput& out);

    void OnHello(ClientId id, ClientRecord& c, std::span<const std::uint8_t> bytes, CoreOutput& out);
    void OnProbe(ClientId id, ClientRecord& c, std::span<const std::uint8_t> bytes, CoreOutput& out);
    void OnPing(ClientId id, std::span<const std::uint8_t> bytes, CoreOutput& out);
    void OnJoinRandom(ClientId id, ClientRecord& c, std::span<const std::uint8_t> bytes, CoreOutput& out);
    void OnCreateRoom(ClientId id, ClientRecord& c, std::span<const std::uint8_t> bytes, CoreOutput& out);
    void OnJoinRoom(ClientId id, ClientRecord& c, std::span<const std::uint8_t> bytes, CoreOutput& out);
    void JoinHere(ClientId id, ClientRecord& c, const JoinRandom& m, CoreOutput& out);
    // An open room of this node made like `m` would be, or null.
    Room* LikeOpenRoom(const ClientRecord& c, const CreateRoom& m);
    void PlaceCreate(ClientId id, ClientRecord& c, CreateRoom&& m, CoreOutput& out);
    void CreatePlaced(ClientId id, ClientRecord& c, const std::string& address, const std::string& room_name,
                      bool failed, CoreOutput& out);
    // Makes the room a client asked for, with `serial`, and puts the client in it.
    void MakeRoom(ClientId id, ClientRecord& c, std::uint64_t serial, CreateRoom&& m, bool report, CoreOutput& out);
    // A client that goes while the directory places its new room: that room must not stay there.
    void Forget(const ClientRecord& c, CoreOutput& out) const;
    Room* RoomNamed(const std::string& name);
    void Changed(const Room& room, CoreOutput& out) const;
    void OnCloseRoom(ClientId id, ClientRecord& c, std::span<const std::uint8_t> bytes, CoreOutput& out);
    void OnCreateObject(ClientId id, ClientRecord& c, std::span<const std::uint8_t> bytes, CoreOutput& out);
    void OnRemoteCall(ClientId id, ClientRecord& c, std::span<const std::uint8_t> bytes, CoreOutput& out);
    void OnStateRecord(ClientId id, ClientRecord& c, std::span<const std::uint8_t> bytes, CoreOutput& out);

    // `report`: tell the directory about the room's change (not when it registered the room itself).
    void Join(ClientId id, ClientRecord& c, Room& room, CoreOutput& out, bool report = true);
    void Leave(ClientId id, ClientRecord& c, CoreOutput& out);
    bool CacheHasRoom(const Room& room, std::size_t bytes) const;
    bool AnyMemberMayCall(std::string_view method) const;

    RoomCoreSettings settings_;
    ConnectionMap<ClientRecord> clients_;  // a record is moved when another is erased
    std::unordered_map<std::string, std::size_t> per_address_;
    std::map<std::uint64_t, Room> rooms_;  // by serial: creation order
    std::uint64_t next_room_serial_ = 1;
    std::uint64_t last_hello_scan_ms_ = 0;
    bool refusing_ = false;
};

}  // namespace kestrune::rooms
