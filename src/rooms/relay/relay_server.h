// The relay server object: steps the room core with what a transport delivers and hands the
// core's replies, kicks and log lines back. Runs over ENet or the in-memory hub alike.
// Single-threaded: whoever calls Service() owns it. Depends on room_core.h, transport.h.
#pragma once

#include "rooms/relay/room_core.h"
#include "rooms/transport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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
    // `log` may be empty (no lines).
    RelayServer(std::unique_ptr<ServerTransport> transport, RoomCoreSettings settings, LogSink log);

    // Waits up to `wait_ms` for traffic, handles all of it, sends the replies.
    void Service(int wait_ms);

    RelayStats Stats() const;
    const RoomCore& Core() const { return core_; }
    ServerTransport& Transport() { return *transport_; }

private:
    std::unique_ptr<ServerTransport> transport_;
    RoomCore core_;
    LogSink log_;
    std::vector<TransportEvent> events_;
    CoreOutput output_;
    std::uint64_t messages_in_ = 0;
    std::uint64_t messages_out_ = 0;
};

}  // namespace kestrune::rooms
