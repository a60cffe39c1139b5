// The relay thread: services the ENet relay in short waits until asked to stop, publishing its
// statistics and its own CPU time. Depends on relay_runner.h, enet_server_transport.h.
#include "rooms/relay/relay_runner.h"

#include "rooms/relay/enet_server_transport.h"

#include <algorithm>
#include <ctime>

#include <pthread.h>

namespace kestrune::rooms {

namespace {

constexpr int kServiceWaitMs = 5;  // how quickly Stop() is noticed
// Snapshots are checked for once per service pass, so the real gap is this or slightly more.
constexpr std::uint64_t kStatsEveryMs = 100;

double ThreadCpuSeconds() {
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

RelayRunner::~RelayRunner() { Stop(); }

bool RelayRunner::Start(std::uint16_t port) {
    RelayOptions options;
    options.port = port;
    return Start(options);
}

// Whatever can fail happens here, on the caller's thread: the port is bound before the relay
// thread exists, so false comes back with Error() set and nothing left running.
bool RelayRunner::Start(const RelayOptions& options) {
    if (Running()) {
        error_ = "the relay is already running";
        return false;
    }
    EnetServerOptions enet;
    enet.bind_address = options.bind_address;
    enet.port = options.port;
    enet.max_connections = options.core.max_clients;
    enet.max_per_address = options.core.max_clients_per_address;
    enet.connect_guard = options.connect_guard;
    enet.log = options.log;
    error_.clear();
    auto transport = EnetServerTransport::Open(enet, error_);
    if (!transport) return false;
    // Read before the transport is moved away. With port 0 asked for, only the transport knows the
    // real one, and the default public address below needs it.
    port_ = transport->Port();
    if (options.log) options.log("relay listening on " + options.bind_address + ":" + std::to_string(port_));
    std::unique_ptr<ServerTransport> wire = std::move(transport);
    if (options.faults.Active()) wire = std::make_unique<FaultInjector>(std::move(wire), options.faults);
    RoomCoreSettings core = options.core;
    std::unique_ptr<RoomDirectory> directory;
    if (options.directory) {
        RedisDirectorySettings d = *options.directory;
        if (d.public_address.empty()) d.public_address = options.bind_address + ":" + std::to_string(port_);
        if (d.node_name.empty()) {
            d.node_name = d.public_address;
            std::replace(d.node_name.begin(), d.node_name.end(), ':', '-');
        }
        if (options.log)
            options.log("node " + d.node_name + " at " + d.public_address + " shares the room directory at redis://" +
                        d.host + ":" + std::to_string(d.port));
        core.directory = true;
        directory = std::make_unique<RedisDirectory>(std::move(d));
    }
    auto server = std::make_unique<RelayServer>(std::move(wire), std::move(core), options.log, std::move(directory));
    // Cleared before the thread starts; after an earlier Stop() the flag is still set and the new
    // loop would end at once.
    stopping_ = false;
    // The thread owns the server from here on, so the server is used and destroyed there and needs
    // no lock of its own. The lambda is mutable because it moves its capture out.
    thread_ = std::thread([this, s = std::move(server)]() mutable { Run(std::move(s)); });
    return true;
}

void RelayRunner::Stop() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    thread_.join();
}

RelayRunnerStats RelayRunner::Stats() const {
    std::lock_guard<std::mutex> lock(stats_mutex_);
    return stats_;
}

void RelayRunner::Run(std::unique_ptr<RelayServer> server) {
    // So profilers and top can tell it from the threads around it.
    pthread_setname_np(pthread_self(), "kestrune-relay");
    // Zero makes the first pass publish, so Stats() is not empty for long.
    std::uint64_t next_stats = 0;
    while (!stopping_) {
        server->Service(kServiceWaitMs);
        std::uint64_t now = SteadyNowMs();
        if (now >= next_stats) {
            next_stats = now + kStatsEveryMs;
            // Built before the lock is taken, so a caller of Stats() waits only for the copy. The
            // CPU clock is per thread and has to be read on this one.
            RelayRunnerStats s{server->Stats(), ThreadCpuSeconds()};
            std::lock_guard<std::mutex> lock(stats_mutex_);
            stats_ = s;
        }
    }
    // Covers the passes since the last snapshot, so Stats() after Stop() gives the final totals.
    // It must come before the server is destroyed.
    RelayRunnerStats s{server->Stats(), ThreadCpuSeconds()};
    {
        std::lock_guard<std::mutex> lock(stats_mutex_);
        stats_ = s;
    }
    server.reset();  // the transport says goodbye to every client
}

}  // namespace kestrune::rooms
