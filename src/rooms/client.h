// The session-level client of the room service, driven once a frame by the engine's wrapper:
// connect with a version string, match into a room, create network objects, send remote calls and
// state records, and Poll() for what happened, in arrival order. Never blocks the caller.
//
// A remote call's sender runs its own call at once: Call() returns that local copy (the same Event
// a receiver gets) instead of queueing it, so the wrapper can run it before Call() returns.
// CreateObject() likewise returns the view id and queues no event for this client's own object.
// Sends are queued and leave together, as one bundle: in a room the caller calls Flush() once per
// send tick after its state records (Poll() only sends when the caller has not for a while);
// outside a room Poll() sends. Depends on bundle_link.h for that.
// Depends on transport.h, memory_hub.h, client_event.h, connection_state.h, protocol.h.
#pragma once

#include "rooms/bundle_link.h"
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
    // Over ENet, once bundles come outside it: a relay silent this long is lost. Well above
    // ping_interval_ms: the relay's answer to the ping is all an idle client hears from it.
    std::uint32_t raw_silent_ms = 6000;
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
    // LastError(), and a ConnectFailed event) when it cannot even start.
    bool Connect(const std::string& server_address, const std::string& game_version);
    bool Connect(MemoryHub& hub, const std::string& game_version, const std::string& address = "127.0.0.1");
    // Leaves at once; the next poll reports Disconnected (or ConnectFailed while still connecting)
    // with the cause ClientDisconnect.
    void Disconnect();

    // While it follows a redirect to the node that holds its room, the client is still joining.
    ConnectionState State() const { return following_ ? ConnectionState::JoiningRoom : state_; }
    bool IsConnected() const;                    // in the service, in a room or not
    int RoundTripMs() const { return rtt_ms_; }  // 0 until the first answer

    // Requests; each returns false (with LastError()) when refused here, before sending.
    bool JoinRandomRoom(const Properties& expected, std::uint8_t expected_max_players);
    bool CreateRoom(const RoomOptions& options);
    bool CloseRoom();  // no further joins

    bool InRoom() const { return state_ == ConnectionState::Joined; }
    bool IsMaster() const { return InRoom() && master_actor_ == actor_; }
    std::int32_t ActorNumber() const { return actor_; }
    std::int32_t MasterActor() const { return master_actor_; }
    const std::vector<std::int32_t>& Players() const { return players_; }
    const std::string& RoomName() const { return room_name_; }
    const Properties& RoomProperties() const { return room_properties_; }

    // The new object's view id (actor number x 1000 + n), or 0 when refused.
    std::int32_t CreateObject(const std::string& template_name, Vec3 position, Quat rotation, std::uint8_t group = 0);
    // A remote call to every member, optionally kept for later joiners. Returns the sender's own
    // copy to run now, or nothing when refused (LastError()).
    std::optional<Event> Call(std::int32_t view_id, const std::string& method, std::vector<Value> args, bool buffered);
    // One state record of an object this client owns (or of a scene object, by the master).
    bool SendState(std::int32_t view_id, std::span<const std::uint8_t> record);

    // View ids below 1000 are scene objects, the same on every client and owned by the master.
    bool IsMine(std::int32_t view_id) const;
    std::int32_t OwnerOf(std::int32_t view_id) const;  // 0 for scene objects and unknown ids
    bool KnowsView(std::int32_t view_id) const;

    // Services the connection without waiting and returns the events since the last call.
    std::vector<Event> Poll();
    // The send tick: everything queued since the last one, and the acknowledgements, in one bundle.
    void Flush();
    // The socket to wait on for incoming data, or -1.
    int WaitHandle() const;
    const std::string& LastError() const { return last_error_; }

private:
    bool Start(std::unique_ptr<ClientTransport> transport, const std::string& game_version);
    bool Refuse(const std::string& why);
    void Handle(const TransportEvent& e);
    void HandleMessage(std::span<const std::uint8_t> bytes);
    void HandleBundle(std::span<const std::uint8_t> bytes);
    void End(DisconnectCause cause, const std::string& detail);
    void LeaveRoomState();
    bool InService() const;  // welcomed by the server it talks to now
    void FollowRedirect();
    void Emit(Event e) { events_.push_back(std::move(e)); }
    template <class Message>
    bool SendChecked(const Message& m);

    ClientSettings settings_;
    // A caller in a room that stops flushing still gets its traffic out at this pace.
    static constexpr std::uint64_t kIdleFlushMs = 50;

    std::unique_ptr<ClientTransport> transport_;
    BundleLink link_;
    std::uint32_t reliable_received_ = 0;  // messages the relay sent on its reliable channel
    std::uint64_t last_flush_ms_ = 0;
    BundleView bundle_;
    ConnectionState state_ = ConnectionState::Disconnected;
    bool transport_connected_ = false;
    std::string game_version_;
    std::uint64_t connect_started_ms_ = 0;
    std::uint64_t next_ping_ms_ = 0;
    int rtt_ms_ = 0;
    std::vector<std::string> any_member_calls_;
    // A random join sent to another relay node: the client connects there and joins that room.
    static constexpr int kMaxRedirects = 3;
    bool over_enet_ = false;
    bool following_ = false;
    int redirects_ = 0;
    std::string redirect_address_;  // set while a redirect waits for the end of the current poll
    std::string redirect_room_;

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
