// The session-level client of the room service, driven once a frame by the engine's wrapper:
// connect with a version string, match into a room, create network objects, send remote calls and
// state records, and poll() for what happened, in arrival order. Never blocks the caller.
//
// A remote call's sender runs its own call at once: call() returns that local copy (the same Event
// a receiver gets) instead of queueing it, so the wrapper can run it before call() returns.
// create_object() likewise returns the view id and queues no event for this client's own object.
// Sends are queued; poll() and flush() push them out.
// Depends on transport.h, memory_hub.h, client_event.h, connection_state.h, protocol.h.
#pragma once

#include "rooms/client_event.h"
#include "rooms/connection_state.h"
#include "rooms/memory_hub.h"
#include "rooms/transport.h"
#include "rooms/wire_types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrune::rooms {

struct ClientSettings {
    std::uint32_t connect_timeout_ms = 5000;  // transport handshake plus the server's welcome
    std::uint32_t ping_interval_ms = 1000;
    std::uint16_t default_port = 7777;
};

struct RoomOptions {
    std::uint8_t max_players = 0;  // 0: the server's limit
    Properties custom;
    std::vector<std::string> lobby_properties;  // the custom keys random joins may match on
    bool visible = true;
    bool open = true;
};

class Client {
public:
    explicit Client(ClientSettings settings = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Starts connecting; the outcome comes as a Connected or ConnectFailed event. False (with
    // last_error(), and a ConnectFailed event) when it cannot even start.
    bool connect(const std::string& server_address, const std::string& game_version);
    bool connect(MemoryHub& hub, const std::string& game_version, const std::string& address = "127.0.0.1");
    // Leaves at once; the next poll reports Disconnected (or ConnectFailed while still connecting)
    // with the cause ClientDisconnect.
    void disconnect();

    ConnectionState state() const { return state_; }
    bool is_connected() const;  // in the service, in a room or not
    int round_trip_ms() const { return rtt_ms_; }  // 0 until the first answer

    // Requests; each returns false (with last_error()) when refused here, before sending.
    bool join_random_room(const Properties& expected, std::uint8_t expected_max_players);
    bool create_room(const RoomOptions& options);
    bool close_room();  // no further joins

    bool in_room() const { return state_ == ConnectionState::Joined; }
    bool is_master() const { return in_room() && master_actor_ == actor_; }
    std::int32_t actor_number() const { return actor_; }
    std::int32_t master_actor() const { return master_actor_; }
    const std::vector<std::int32_t>& players() const { return players_; }
    const std::string& room_name() const { return room_name_; }
    const Properties& room_properties() const { return room_properties_; }

    // The new object's view id (actor number x 1000 + n), or 0 when refused.
    std::int32_t create_object(const std::string& template_name, Vec3 position, Quat rotation,
                               std::uint8_t group = 0);
    // A remote call to every member, optionally kept for later joiners. Returns the sender's own
    // copy to run now, or nothing when refused (last_error()).
    std::optional<Event> call(std::int32_t view_id, const std::string& method, std::vector<Value> args,
                              bool buffered);
    // One state record of an object this client owns (or of a scene object, by the master).
    bool send_state(std::int32_t view_id, std::span<const std::uint8_t> record);

    // View ids below 1000 are scene objects, the same on every client and owned by the master.
    bool is_mine(std::int32_t view_id) const;
    std::int32_t owner_of(std::int32_t view_id) const;  // 0 for scene objects and unknown ids
    bool knows_view(std::int32_t view_id) const;

    // Services the connection without waiting and returns the events since the last call.
    std::vector<Event> poll();
    void flush();
    // The socket to wait on for incoming data, or -1.
    int wait_handle() const;
    const std::string& last_error() const { return last_error_; }

private:
    bool start(std::unique_ptr<ClientTransport> transport, const std::string& game_version);
    bool refuse(const std::string& why);
    void handle(const TransportEvent& e);
    void handle_message(std::span<const std::uint8_t> bytes);
    void end(DisconnectCause cause, const std::string& detail);
    void leave_room_state();
    void emit(Event e) { events_.push_back(std::move(e)); }
    template <class Message>
    bool send_checked(const Message& m);

    ClientSettings settings_;
    std::unique_ptr<ClientTransport> transport_;
    ConnectionState state_ = ConnectionState::Disconnected;
    bool transport_connected_ = false;
    std::string game_version_;
    std::uint64_t connect_started_ms_ = 0;
    std::uint64_t next_ping_ms_ = 0;
    int rtt_ms_ = 0;
    std::vector<std::string> any_member_calls_;

    std::string room_name_;
    std::int32_t actor_ = 0;
    std::int32_t master_actor_ = 0;
    std::vector<std::int32_t> players_;
    Properties room_properties_;
    std::map<std::int32_t, std::int32_t> objects_;  // view id -> owner actor
    std::int32_t next_view_n_ = 1;

    std::vector<Event> events_;
    std::vector<TransportEvent> transport_events_;
    std::string last_error_;
};

}  // namespace kestrune::rooms
