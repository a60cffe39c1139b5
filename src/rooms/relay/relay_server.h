// The relay server object: steps the room core with what a transport delivers and hands the
// core's replies, kicks and log lines back. A client that talks in bundles gets bundles: one per
// service round with everything for it, its acknowledgements inside; a join's history goes on the
// reliable channel as it is. Runs over ENet or the in-memory hub alike.
// Single-threaded: whoever calls Service() owns it. Depends on room_core.h, transport.h, connection_map.h,
// bundle_link.h.
#pragma once

#include "rooms/bundle_link.h"
#include "rooms/relay/connection_map.h"
#include "rooms/relay/room_core.h"
#include "rooms/relay/room_directory.h"
#include "rooms/transport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrune::rooms {

using LogSink = std::function<void(const std::string&)>;

struct RelayStats {
    std::size_t clients = 0;
    std::size_t rooms = 0;
    std::uint64_t messages_in = 0;
    std::uint64_t messages_out = 0;
    TrafficCounters traffic;
};

class RelayServer {
public:
    // `log` may be empty (no lines). With a directory (settings.directory set), random joins are
    // placed by it and this node's open rooms are kept in it; in-room traffic never touches it.
    RelayServer(std::unique_ptr<ServerTransport> transport, RoomCoreSettings settings, LogSink log,
                std::unique_ptr<RoomDirectory> directory = nullptr);
    // Removes this node's rooms from the directory.
    ~RelayServer();

    // Waits up to `wait_ms` for traffic, handles all of it, sends the replies.
    void Service(int wait_ms);

    RelayStats Stats() const;
    const RoomCore& Core() const { return core_; }
    RoomCore& Core() { return core_; }
    ServerTransport& Transport() { return *transport_; }

private:
    struct Link {
        bool bundles = false;             // the client has sent one; until then it gets messages as they are
        std::uint32_t reliable_sent = 0;  // messages sent on the reliable channel, for the barrier
        bool touched = false;             // has something to flush this round
        std::uint64_t timer_ms = BundleLink::kNever;  // when it is next looked at unasked (in timers_)
        BundleLink link;
    };
    using Timer = std::pair<std::uint64_t, ConnectionId>;  // due, link

    void ReceiveBundle(ConnectionId id, std::span<const std::uint8_t> bytes, std::uint64_t now);
    void Route(std::size_t index);
    void FlushLink(ConnectionId id, Link& link, std::uint64_t now);
    // Keeps a timer for the link's next acknowledgement owed or resend, if that is sooner.
    void Schedule(ConnectionId id, Link& link);
    void RunTimers(std::uint64_t now);
    void WatchLoad(std::uint64_t now);
    void TakeDirectoryAnswers();
    void TellDirectory();

    std::unique_ptr<ServerTransport> transport_;
    RoomCore core_;
    ConnectionMap<Link> links_;
    std::vector<ConnectionId> touched_;
    // Links owed an acknowledgement or a resend, soonest first; an entry whose time is no longer
    // its link's timer_ms is stale and skipped.
    std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> timers_;
    std::vector<Timer> due_;
    std::uint64_t load_since_ms_ = 0;
    double load_since_cpu_ = 0;
    BundleView bundle_;
    BundleScratch scratch_;  // every link's bundles are built here
    LogSink log_;
    std::vector<TransportEvent> events_;
    CoreOutput output_;
    std::uint64_t messages_in_ = 0;
    std::uint64_t messages_out_ = 0;
    std::unique_ptr<RoomDirectory> directory_;
    std::unordered_map<std::uint64_t, ClientId> placing_;  // directory ticket -> client
    std::uint64_t next_ticket_ = 1;
    std::vector<DirectoryAnswer> answers_;
    std::vector<std::string> directory_log_;
};

}  // namespace kestrune::rooms
