// Runs a relay server over ENet on a thread of its own: the embedded relay of a game with no
// server named, and the body of kestrune-relay. Start() fails (false, Error()) when the port is
// taken, so the caller can use the relay already listening there. Depends on relay_server.h.
#pragma once

#include "rooms/relay/connect_guard.h"
#include "rooms/relay/fault_injector.h"
#include "rooms/relay/redis_directory.h"
#include "rooms/relay/relay_server.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kestrune::rooms {

struct RelayOptions {
    std::string bind_address = "127.0.0.1";
    std::uint16_t port = 7777;  // 0: any free port
    RoomCoreSettings core;
    ConnectGuardSettings connect_guard;
    // Called on the relay's thread: it must be safe to call from there. May be empty.
    LogSink log;
    // A worse network on purpose, for tests; off by default.
    FaultSettings faults;
    // Several nodes sharing a room directory in Redis; none: this relay alone. An empty public
    // address is bind_address:port, an empty node name made from it.
    std::optional<RedisDirectorySettings> directory;
};

struct RelayRunnerStats {
    RelayStats relay;
    double cpu_seconds = 0;  // CPU time of the relay thread so far
};

class RelayRunner {
public:
    RelayRunner() = default;
    ~RelayRunner();
    RelayRunner(const RelayRunner&) = delete;
    RelayRunner& operator=(const RelayRunner&) = delete;

    bool Start(std::uint16_t port);
    bool Start(const RelayOptions& options);
    // Tells the clients the server is going away and joins the thread. Idempotent.
    void Stop();

    bool Running() const { return thread_.joinable(); }
    std::uint16_t Port() const { return port_; }  // the bound one, also when 0 was asked
    const std::string& Error() const { return error_; }
    // Refreshed by the relay thread about ten times a second.
    RelayRunnerStats Stats() const;

private:
    void Run(std::unique_ptr<RelayServer> server);

    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex stats_mutex_;
    RelayRunnerStats stats_;
    std::uint16_t port_ = 0;
    std::string error_;
};

}  // namespace kestrune::rooms
