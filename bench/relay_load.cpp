// bench_relay_load: K rooms of two clients on loopback at the game's rates, first through an
// embedded relay, then through the floor: a forwarder that does nothing but recvmmsg / sendmmsg
// between the two ends of each room (bench/floor_forwarder.h), under the same datagram load.
// Each client runs a frame loop like the game's (60 frames a second; a state record of 7 floats
// and a bool 35 times a second, 20 small remote calls a second, one flush a frame) and reads as
// soon as data arrives. Latency is one way: the record's send stamp against its arrival; the
// "added" figures subtract a direct ENet client-to-server path measured in the same threads at
// the same time. Options: --rooms K (1000), --seconds S (10, per phase), --threads T,
// --calls N (20 a second), --no-floor.
// --nodes N --directory: N relay nodes sharing a room directory in a redis-server of the bench's
// own (a free loopback port, nothing saved, stopped at the end), each node's thread pinned to a
// core of its own; --rooms rooms per node, each made by one player creating it on its node and
// the other joining at random through a node picked at random (redirected when the room lives on
// another). Prints the figures per node, the floor at one node's load, and joins a second.
// Depends on kestrune_relay (and ENet, hiredis through it), floor_forwarder.h.
#include "floor_forwarder.h"
#include "redis_process.h"

#include "rooms/client.h"
#include "rooms/enet_client_transport.h"
#include "rooms/protocol.h"
#include "rooms/relay/enet_server_transport.h"
#include "rooms/relay/relay_runner.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace kestrune::rooms;
using Clock = std::chrono::steady_clock;

constexpr double kFrameRate = 60.0;
constexpr double kStateRate = 35.0;
constexpr std::size_t kRecordBytes = 7 * 4 + 1;  // 7 floats and a bool

enum class Phase : int { Setup, Warmup, Measure, Stop };

// What was sent in the measured window counts, also when it arrives just after it.
struct Window {
    std::atomic<std::int64_t> start{INT64_MAX};
    std::atomic<std::int64_t> end{INT64_MAX};
    bool Holds(std::int64_t stamp) const { return stamp >= start.load() && stamp <= end.load(); }
};

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Nanoseconds the threads called `name` in this process have spent waiting for a core while ready
// to run (the second figure of their schedstat), or running (the first). A relay that shares its
// core with other work batches more per round: less CPU and more latency, whatever its code does.
std::uint64_t RunQueueNs(const std::string& name, bool running = false) {
    std::uint64_t total = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return 0;
    while (dirent* d = readdir(tasks)) {
        if (d->d_name[0] == '.') continue;
        std::string dir = std::string("/proc/self/task/") + d->d_name;
        std::string comm;
        std::ifstream(dir + "/comm") >> comm;
        if (comm != name) continue;
        std::uint64_t run = 0, wait = 0;
        if (std::ifstream(dir + "/schedstat") >> run >> wait) total += running ? run : wait;
    }
    closedir(tasks);
    return total;
}

struct Options {
    int rooms = 1000;
    int seconds = 10;
    int threads = 0;  // 0: from the machine
    int calls = 20;
    int nodes = 1;
    bool directory = false;
    bool floor = true;
};

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--no-floor" || a == "--directory") {
            (a == "--no-floor" ? o.floor : o.directory) = a == "--directory";
            continue;
        }
        int* target = a == "--rooms"     ? &o.rooms
                      : a == "--seconds" ? &o.seconds
                      : a == "--threads" ? &o.threads
                      : a == "--calls"   ? &o.calls
                      : a == "--nodes"   ? &o.nodes
                                         : nullptr;
        if (target == nullptr || i + 1 >= argc) {
            std::fprintf(stderr,
                         "usage: bench_relay_load [--rooms K] [--seconds S] [--threads T] [--calls N] [--no-floor]\n"
                         "                        [--nodes N --directory]\n");
            return false;
        }
        std::string v = argv[++i];
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), *target);
        if (ec != std::errc() || end != v.data() + v.size() || *target < 0) {
            std::fprintf(stderr, "bench_relay_load: bad value %s for %s\n", v.c_str(), a.c_str());
            return false;
        }
    }
    if (o.nodes < 1 || o.nodes > 8 || (o.nodes > 1 && !o.directory)) {
        std::fprintf(stderr, "bench_relay_load: --nodes wants 1..8, and --directory when more than one\n");
        return false;
    }
    if (o.rooms < 1 || o.rooms > 2000 || o.seconds < 1 || o.calls > 60) {
        std::fprintf(stderr, "bench_relay_load: --rooms wants 1..2000, --seconds at least 1, --calls at most 60\n");
        return false;
    }
    return true;
}

std::vector<std::uint8_t> StampedRecord(std::int64_t stamp) {
    std::vector<std::uint8_t> record(kRecordBytes, 0);
    std::memcpy(record.data(), &stamp, sizeof stamp);
    record.back() = 1;
    return record;
}

std::int64_t RecordStamp(std::span<const std::uint8_t> record) {
    std::int64_t stamp = 0;
    if (record.size() >= sizeof stamp) std::memcpy(&stamp, record.data(), sizeof stamp);
    return stamp;
}

std::vector<Value> StampedArgs(std::int32_t view, std::int64_t stamp) {
    return {view, static_cast<std::int32_t>(stamp >> 32), static_cast<std::int32_t>(stamp & 0xFFFFFFFF), true};
}

std::int64_t ArgsStamp(const std::vector<Value>& args) {
    if (args.size() < 3 || !std::holds_alternative<std::int32_t>(args[1]) ||
        !std::holds_alternative<std::int32_t>(args[2]))
        return 0;
    auto hi = static_cast<std::uint32_t>(std::get<std::int32_t>(args[1]));
    auto lo = static_cast<std::uint32_t>(std::get<std::int32_t>(args[2]));
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(hi) << 32) | lo);
}

// A frame loop: what is due at each frame, state and calls on their own clocks.
struct Schedule {
    std::int64_t next_frame = 0;
    double state_credit = 0;
    double call_credit = 0;
    // Advances to the next frame if it is time; says what that frame sends.
    bool Frame(std::int64_t now, double calls_per_second, bool& state, bool& call) {
        if (now < next_frame) return false;
        // Far behind (the setup took long, or the thread was not scheduled): whole frames are
        // skipped, as a game's are, instead of sent in a burst. Whole frames, so each client keeps
        // its place in the frame: restarting them all at `now` after a slow setup lined every
        // client up on one instant, and the relay then took the whole load in one burst a frame.
        const auto period = static_cast<std::int64_t>(1e9 / kFrameRate);
        if (now - next_frame > 100'000'000) next_frame += (now - next_frame) / period * period;
        next_frame += period;
        state_credit += kStateRate / kFrameRate;
        call_credit += calls_per_second / kFrameRate;
        state = state_credit >= 1.0;
        call = call_credit >= 1.0;
        if (state) state_credit -= 1.0;
        if (call) call_credit -= 1.0;
        return true;
    }
};

struct Counts {
    std::uint64_t states_sent = 0, states_received = 0, calls_sent = 0, calls_received = 0;
    std::uint64_t datagrams_sent = 0;
};

// One room: two clients matched on a key of their own, each with a fighter.
struct Pair {
    std::unique_ptr<Client> a, b;
    std::string key;
    std::size_t create_on = 0;  // the node a creates the room on
    std::int32_t view[2] = {0, 0};
    Schedule send[2];
    bool created = false, joining = false, ready = false, failed = false;
};

// The baseline: an ENet client end sending straight to an ENet server end, one way.
struct Direct {
    std::unique_ptr<EnetServerTransport> server;
    std::unique_ptr<ClientTransport> client;
    bool connected = false;
    Schedule send;
};

double PhaseOffset(std::uint64_t& seed, double period_ns) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(seed >> 11) / static_cast<double>(1ull << 53) * period_ns;
}

class Worker {
public:
    // Room r is created on node r % nodes; its second player joins through a node picked at random.
    Worker(int first_room, int rooms, const std::vector<std::string>& relays, const std::atomic<int>& phase,
           const Window& window, int calls)
        : relays_(relays), phase_(phase), window_(window), calls_(calls) {
        for (int r = 0; r < rooms; ++r) {
            Pair p;
            p.key = "KestruneBench" + std::to_string(first_room + r);
            p.create_on = static_cast<std::size_t>(first_room + r) % relays_.size();
            pairs_.push_back(std::move(p));
        }
        seed_ += static_cast<std::uint64_t>(first_room);
    }

    void Start() {
        thread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "bench-clients");
            Run();
        });
    }
    void Join() { thread_.join(); }

    int ready() const { return ready_.load(); }
    int failed() const { return failed_.load(); }
    bool direct_ready() const { return direct_ok_.load(); }
    std::vector<std::int32_t> relay_us, direct_us;
    Counts relay_counts, direct_counts;

private:
    Phase phase() const { return static_cast<Phase>(phase_.load()); }

    void Run() {
        epoll_ = epoll_create1(0);
        if (epoll_ < 0) {
            std::perror("epoll_create1");
            failed_ = static_cast<int>(pairs_.size());
            return;
        }
        OpenDirect();
        std::size_t next_connect = 0;
        std::int64_t next_batch = 0;
        while (phase() != Phase::Stop) {
            std::int64_t now = NowNs();
            // Connect in small batches so the relay's accept path is not flooded.
            if (next_connect < pairs_.size() && now >= next_batch) {
                for (int i = 0; i < 8 && next_connect < pairs_.size(); ++i) ConnectPair(pairs_[next_connect++]);
                next_batch = now + 20'000'000;
            }
            epoll_event ready[64];
            int n = epoll_wait(epoll_, ready, 64, 1);
            if (n < 0 && errno != EINTR) {
                std::perror("epoll_wait");
                break;
            }
            // Every client is polled once in a while anyway (timers: pings, connect timeouts).
            bool sweep = now >= next_sweep_;
            if (sweep) next_sweep_ = now + 50'000'000;
            for (int i = 0; i < n; ++i) HandleReady(ready[i].data.u64);
            for (Pair& p : pairs_) {
                if (sweep || !p.ready) {
                    PollClient(p, 0);
                    PollClient(p, 1);
                }
                if (p.ready) SendDue(p, NowNs());
            }
            if (direct_.connected) SendDirect(NowNs());
            if (sweep || !direct_.connected) ServiceDirect();
        }
        for (Pair& p : pairs_) {
            if (p.a) p.a->Disconnect();
            if (p.b) p.b->Disconnect();
        }
        close(epoll_);
    }

    void Watch(int fd, std::uint64_t tag) {
        if (fd < 0) return;
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.u64 = tag;
        // A client that followed a redirect may have its new socket under its old number.
        if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) != 0 &&
            (errno != EEXIST || epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &e) != 0))
            std::perror("epoll_ctl");
    }

    // Tags: pair index * 2 + side for clients; the two direct ends above them.
    std::uint64_t DirectServerTag() const { return pairs_.size() * 2; }
    std::uint64_t DirectClientTag() const { return pairs_.size() * 2 + 1; }

    void HandleReady(std::uint64_t tag) {
        if (tag == DirectServerTag() || tag == DirectClientTag()) {
            ServiceDirect();
            return;
        }
        PollClient(pairs_[tag / 2], static_cast<int>(tag % 2));
    }

    void ConnectPair(Pair& p) {
        ClientSettings settings;
        settings.connect_timeout_ms = 20'000;
        p.a = std::make_unique<Client>(settings);
        p.b = std::make_unique<Client>(settings);
        std::size_t join_on = static_cast<std::size_t>(PhaseOffset(seed_, static_cast<double>(relays_.size())));
        if (!p.a->Connect(relays_[p.create_on], "bench") ||
            !p.b->Connect(relays_[std::min(join_on, relays_.size() - 1)], "bench")) {
            Fail(p);
            return;
        }
        std::size_t index = static_cast<std::size_t>(&p - pairs_.data());
        Watch(p.a->WaitHandle(), index * 2);
        Watch(p.b->WaitHandle(), index * 2 + 1);
    }

    // Its clients leave, so the relay does not keep them (nobody polls them any more).
    void Fail(Pair& p) {
        if (p.failed) return;
        ++failed_;
        p.failed = true;
        if (p.a) p.a->Disconnect();
        if (p.b) p.b->Disconnect();
    }

    void PollClient(Pair& p, int side) {
        Client* c = side == 0 ? p.a.get() : p.b.get();
        if (c == nullptr || p.failed) return;
        for (const Event& e : c->Poll()) {
            switch (e.kind) {
                case EventKind::StateRecord:
                    Record(relay_us, relay_counts.states_received, RecordStamp(e.record));
                    break;
                case EventKind::RemoteCall: Record(relay_us, relay_counts.calls_received, ArgsStamp(e.args)); break;
                case EventKind::CreateRoomFailed:
                    // The overload guard refusing new rooms ("server full"): this room is not
                    // coming, so the setup counts it and goes on instead of waiting it out.
                    std::fprintf(stderr, "bench_relay_load: %s not created: %s\n", p.key.c_str(), e.reason.c_str());
                    Fail(p);
                    break;
                case EventKind::ConnectFailed:
                case EventKind::Disconnected:
                    if (!p.failed && (p.ready || failed_.load() < 5))
                        std::fprintf(stderr, "bench_relay_load: %s %s a client: %s %s\n", p.key.c_str(),
                                     p.ready ? "lost" : "could not set up", DisconnectCauseName(e.cause),
                                     e.reason.c_str());
                    Fail(p);
                    break;
                default: break;
            }
        }
        AdvanceSetup(p);
    }

    // a creates the room with its key, then b joins it at random by that key; then the fighters.
    void AdvanceSetup(Pair& p) {
        if (p.ready || p.failed) return;
        if (!p.created && p.a->State() == ConnectionState::ConnectedToMaster) {
            RoomOptions options;
            options.max_players = 2;
            options.custom = {{p.key, p.key}};
            options.lobby_properties = {p.key};
            p.created = p.a->CreateRoom(options);
        }
        if (p.a->InRoom() && !p.joining && p.b->State() == ConnectionState::ConnectedToMaster)
            p.joining = p.b->JoinRandomRoom({{p.key, p.key}}, 2);
        if (p.joining && p.b->State() == ConnectionState::ConnectedToMaster) p.joining = false;  // try again
        if (p.a->InRoom() && p.b->InRoom()) {
            p.view[0] = p.a->CreateObject("FighterOnline0", {-3, 0, 0}, {});
            p.view[1] = p.b->CreateObject("FighterOnline1", {3, 0, 0}, {});
            std::int64_t now = NowNs();
            // Spread the frame loops over a frame so the load is even.
            for (int side = 0; side < 2; ++side)
                p.send[side].next_frame = now + static_cast<std::int64_t>(PhaseOffset(seed_, 1e9 / kFrameRate));
            // A redirected client has a socket of the node it was sent to.
            std::size_t index = static_cast<std::size_t>(&p - pairs_.data());
            Watch(p.b->WaitHandle(), index * 2 + 1);
            p.ready = true;
            ++ready_;
        }
    }

    void Record(std::vector<std::int32_t>& samples, std::uint64_t& counter, std::int64_t stamp) {
        if (!window_.Holds(stamp)) return;
        ++counter;
        samples.push_back(static_cast<std::int32_t>(std::min<std::int64_t>((NowNs() - stamp) / 1000, INT32_MAX)));
    }

    void SendDue(Pair& p, std::int64_t now) {
        if (phase() == Phase::Setup) return;
        bool measuring = phase() == Phase::Measure;
        for (int side = 0; side < 2; ++side) {
            Client& c = side == 0 ? *p.a : *p.b;
            bool state = false, call = false;
            if (!p.send[side].Frame(now, calls_, state, call)) continue;
            if (call) {
                c.Call(p.view[side], "SetBoolAnimator", StampedArgs(p.view[side], NowNs()), false);
                relay_counts.calls_sent += measuring;
            }
            if (state) {
                c.SendState(p.view[side], StampedRecord(NowNs()));
                relay_counts.states_sent += measuring;
            }
            c.Flush();  // the game's send tick, once a frame
        }
    }

    void OpenDirect() {
        EnetServerOptions options;
        options.port = 0;
        options.max_connections = 2;
        std::string error;
        direct_.server = EnetServerTransport::Open(options, error);
        if (!direct_.server) {
            std::fprintf(stderr, "bench_relay_load: direct end: %s\n", error.c_str());
            return;
        }
        DisconnectCause cause{};
        direct_.client =
            EnetClientTransport::Open("127.0.0.1:" + std::to_string(direct_.server->Port()), 0, error, cause);
        if (!direct_.client) {
            std::fprintf(stderr, "bench_relay_load: direct client: %s\n", error.c_str());
            return;
        }
        Watch(direct_.server->WaitHandle(), DirectServerTag());
        Watch(direct_.client->WaitHandle(), DirectClientTag());
        direct_.send.next_frame = NowNs();
    }

    void ServiceDirect() {
        if (!direct_.server || !direct_.client) return;
        events_.clear();
        direct_.server->Service(0, events_);
        for (const TransportEvent& e : events_)
            if (e.kind == TransportEventKind::Received) NoteDirect(e.bytes);
        events_.clear();
        direct_.client->Service(events_);
        for (const TransportEvent& e : events_) {
            if (e.kind == TransportEventKind::Connected) {
                direct_.connected = true;
                direct_ok_ = true;
            }
        }
    }

    void NoteDirect(const std::vector<std::uint8_t>& bytes) {
        StateRecord state;
        RemoteCall call;
        if (Decode(bytes, state) == DecodeError::None)
            Record(direct_us, direct_counts.states_received, RecordStamp(state.data));
        else if (Decode(bytes, call) == DecodeError::None)
            Record(direct_us, direct_counts.calls_received, ArgsStamp(call.args));
    }

    // The direct path sends at one client's rates, unreliable like a bundle.
    void SendDirect(std::int64_t now) {
        if (phase() == Phase::Setup) return;
        bool measuring = phase() == Phase::Measure;
        bool state = false, call = false;
        if (!direct_.send.Frame(now, calls_, state, call)) return;
        if (state) {
            direct_.client->Send(kStateChannel, Encode(StateRecord{1001, StampedRecord(NowNs())}));
            direct_counts.states_sent += measuring;
        }
        if (call) {
            direct_.client->Send(kStateChannel,
                                 Encode(RemoteCall{1001, "SetBoolAnimator", StampedArgs(1001, NowNs()), false}));
            direct_counts.calls_sent += measuring;
        }
        direct_.client->Flush();
    }

    std::vector<std::string> relays_;
    const std::atomic<int>& phase_;
    const Window& window_;
    double calls_;
    std::vector<Pair> pairs_;
    Direct direct_;
    std::vector<TransportEvent> events_;
    std::thread thread_;
    int epoll_ = -1;
    std::int64_t next_sweep_ = 0;
    std::uint64_t seed_ = 0x9E3779B97F4A7C15ull;
    std::atomic<int> ready_{0}, failed_{0};
    std::atomic<bool> direct_ok_{false};
};

// The floor's load: per room two plain UDP sockets that send one datagram of `bytes` per frame
// with anything due (the same frame loop) to the forwarder, which hands it to the other end.
class FloorWorker {
public:
    FloorWorker(int rooms, std::size_t bytes, const std::atomic<int>& phase, int calls, std::uint64_t seed)
        : rooms_(rooms), bytes_(std::max<std::size_t>(bytes, 16)), phase_(phase), calls_(calls), seed_(seed) {}

    // Opens the sockets and registers each room's two ends with the forwarder.
    bool Open(FloorForwarder& forwarder) {
        epoll_ = epoll_create1(0);
        if (epoll_ < 0) return false;
        for (int r = 0; r < rooms_; ++r) {
            int a = forwarder.OpenEnd(), b = forwarder.OpenEnd();
            if (a < 0 || b < 0 || !forwarder.Pair(a, b)) return false;
            for (int fd : {a, b}) {
                epoll_event e{};
                e.events = EPOLLIN;
                e.data.u32 = static_cast<std::uint32_t>(ends_.size());
                if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) != 0) return false;
                End end;
                end.fd = fd;
                end.send.next_frame = NowNs() + static_cast<std::int64_t>(PhaseOffset(seed_, 1e9 / kFrameRate));
                ends_.push_back(end);
            }
        }
        target_ = forwarder.address();
        return true;
    }
    void Start() {
        thread_ = std::thread([this] { Run(); });
    }
    void Join() { thread_.join(); }
    ~FloorWorker() {
        for (const End& e : ends_) close(e.fd);
        if (epoll_ >= 0) close(epoll_);
    }

    std::vector<std::int32_t> us;
    Counts counts;

private:
    struct End {
        int fd = -1;
        Schedule send;
    };

    Phase phase() const { return static_cast<Phase>(phase_.load()); }

    void Run() {
        std::vector<std::uint8_t> buffer(2048, 0);
        while (phase() != Phase::Stop) {
            epoll_event ready[64];
            int n = epoll_wait(epoll_, ready, 64, 1);
            for (int i = 0; i < n; ++i) {
                int fd = ends_[ready[i].data.u32].fd;
                while (true) {
                    ssize_t got = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
                    if (got < static_cast<ssize_t>(sizeof(std::int64_t))) break;
                    if (phase() == Phase::Measure) {
                        ++counts.states_received;
                        std::int64_t stamp = RecordStamp(buffer);
                        us.push_back(static_cast<std::int32_t>((NowNs() - stamp) / 1000));
                    }
                }
            }
            bool measuring = phase() == Phase::Measure;
            for (End& e : ends_) {
                bool state = false, call = false;
                if (!e.send.Frame(NowNs(), calls_, state, call) || (!state && !call) || phase() == Phase::Setup)
                    continue;
                std::int64_t stamp = NowNs();
                std::memcpy(buffer.data(), &stamp, sizeof stamp);
                if (sendto(e.fd, buffer.data(), bytes_, 0, reinterpret_cast<const sockaddr*>(&target_),
                           sizeof target_) > 0)
                    counts.states_sent += measuring;
            }
        }
    }

    int rooms_;
    std::size_t bytes_;
    const std::atomic<int>& phase_;
    double calls_;
    std::uint64_t seed_;
    int epoll_ = -1;
    std::vector<End> ends_;
    sockaddr_in target_{};
    std::thread thread_;
};

double PercentileMs(std::vector<std::int32_t>& us, double q) {
    if (us.empty()) return 0;
    auto k = static_cast<std::size_t>(q * static_cast<double>(us.size() - 1));
    std::nth_element(us.begin(), us.begin() + static_cast<std::ptrdiff_t>(k), us.end());
    return us[k] / 1000.0;
}

void RaiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) std::perror("setrlimit");
}

struct RelayFigures {
    int rooms = 0;
    std::vector<double> cpu;  // per node
    double p50 = 0, p99 = 0, direct_p50 = 0, direct_p99 = 0;
    double state_loss = 0;
    std::uint64_t calls_sent = 0, calls_received = 0;
    double datagrams_per_room = 0;
    double bytes_per_datagram = 0;
    double joins_per_second = 0;
};

// The cores this process may run on, in order.
std::vector<int> AllowedCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cores.push_back(c);
    return cores;
}

// Pins the calling thread (and so the threads it starts from now on) to `cores`.
bool PinTo(const std::vector<int>& cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cores) CPU_SET(c, &set);
    if (sched_setaffinity(0, sizeof set, &set) == 0) return true;
    std::perror("sched_setaffinity");
    return false;
}

bool RunRelay(const Options& options, int threads, const std::vector<int>& cores, RelayFigures& f) {
    bench::RedisProcess redis;
    // Each relay thread gets a core of its own, the highest-numbered ones; the clients (and Redis)
    // the rest.
    bool pinned = static_cast<int>(cores.size()) >= options.nodes + 2;
    std::vector<std::unique_ptr<RelayRunner>> relays;
    std::vector<std::string> addresses;
    for (int n = 0; n < options.nodes; ++n) {
        // The shipped limits: the peer table the relay really has.
        RelayOptions relay_options;
        relay_options.port = 0;
        // Everyone is on 127.0.0.1 and connects within seconds: no per-address limits.
        relay_options.core.max_clients_per_address = relay_options.core.max_clients;
        relay_options.connect_guard.connects_per_second = 1e6;
        relay_options.connect_guard.connect_burst = 1e6;
        // Only what ends a client is worth a line here.
        relay_options.log = [](const std::string& line) {
            if (line.rfind("kicked", 0) == 0) std::fprintf(stderr, "bench_relay_load: relay %s\n", line.c_str());
        };
        if (options.directory) {
            if (n == 0 && !redis.Start()) return false;
            RedisDirectorySettings d;
            d.port = redis.port();
            d.node_name = "bench-node-" + std::to_string(n);
            relay_options.directory = d;  // the public address: the bound one
        }
        if (pinned && !PinTo({cores[cores.size() - 1 - static_cast<std::size_t>(n)]})) return false;
        relays.push_back(std::make_unique<RelayRunner>());
        if (!relays.back()->Start(relay_options)) {
            std::fprintf(stderr, "bench_relay_load: %s\n", relays.back()->Error().c_str());
            return false;
        }
        addresses.push_back("127.0.0.1:" + std::to_string(relays.back()->Port()));
    }
    if (pinned && !PinTo(std::vector<int>(cores.begin(), cores.end() - options.nodes))) return false;
    int total_rooms = options.rooms * options.nodes;
    std::printf("%d relay node(s)%s%s, first on %s, %d rooms, %d client threads, %d s\n", options.nodes,
                options.directory ? " with the Redis directory" : "", pinned ? ", one core each" : "",
                addresses[0].c_str(), total_rooms, threads, options.seconds);

    std::atomic<int> phase{static_cast<int>(Phase::Setup)};
    Window window;
    std::vector<std::unique_ptr<Worker>> workers;
    int first = 0;
    for (int t = 0; t < threads; ++t) {
        int count = total_rooms / threads + (t < total_rooms % threads ? 1 : 0);
        workers.push_back(std::make_unique<Worker>(first, count, addresses, phase, window, options.calls));
        first += count;
    }
    auto setup_started = Clock::now();
    for (auto& w : workers) w->Start();

    auto setup_deadline = Clock::now() + std::chrono::seconds(90);
    int ready = 0, failed = 0;
    auto rooms_done = Clock::now();
    while (Clock::now() < setup_deadline) {
        ready = failed = 0;
        bool direct = true;
        for (auto& w : workers) {
            ready += w->ready();
            failed += w->failed();
            direct = direct && w->direct_ready();
        }
        if (ready + failed < total_rooms) rooms_done = Clock::now();
        if (ready + failed >= total_rooms && direct) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    double setup_seconds = std::chrono::duration<double>(rooms_done - setup_started).count();
    f.joins_per_second = setup_seconds > 0 ? ready / setup_seconds : 0;
    std::printf("rooms ready: %d, failed: %d, in %.2f s (connects paced at 8 rooms per client thread per 20 ms)\n",
                ready, failed, setup_seconds);
    if (ready == 0) {
        phase = static_cast<int>(Phase::Stop);
        for (auto& w : workers) w->Join();
        std::fprintf(stderr, "bench_relay_load: no room came up\n");
        return false;
    }

    phase = static_cast<int>(Phase::Warmup);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::vector<RelayRunnerStats> before, after;
    for (auto& r : relays) before.push_back(r->Stats());
    std::uint64_t queued_before = RunQueueNs("kestrune-relay"), clients_before = RunQueueNs("bench-clients");
    std::uint64_t clients_ran_before = RunQueueNs("bench-clients", true);
    auto started = Clock::now();
    window.start = NowNs();
    phase = static_cast<int>(Phase::Measure);
    std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
    phase = static_cast<int>(Phase::Warmup);
    window.end = NowNs();
    for (auto& r : relays) after.push_back(r->Stats());
    std::uint64_t queued_after = RunQueueNs("kestrune-relay"), clients_after = RunQueueNs("bench-clients");
    std::uint64_t clients_ran_after = RunQueueNs("bench-clients", true);
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // A little longer for what is in flight.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    phase = static_cast<int>(Phase::Stop);
    for (auto& w : workers) w->Join();
    for (std::size_t n = 0; n < relays.size(); ++n)
        std::printf("node %zu: %zu rooms at the end of the window\n", n, after[n].relay.rooms);
    for (auto& r : relays) r->Stop();

    std::vector<std::int32_t> relay_us, direct_us;
    Counts rc;
    std::printf("relay one-way latency p50 per client thread (ms):");
    for (auto& w : workers) std::printf(" %.2f", PercentileMs(w->relay_us, 0.50));
    std::printf("\n");
    for (auto& w : workers) {
        relay_us.insert(relay_us.end(), w->relay_us.begin(), w->relay_us.end());
        direct_us.insert(direct_us.end(), w->direct_us.begin(), w->direct_us.end());
        rc.states_sent += w->relay_counts.states_sent;
        rc.states_received += w->relay_counts.states_received;
        rc.calls_sent += w->relay_counts.calls_sent;
        rc.calls_received += w->relay_counts.calls_received;
    }
    f.rooms = ready;
    double datagrams = 0, bytes = 0, rounds = 0, raw = 0;
    for (std::size_t n = 0; n < relays.size(); ++n) {
        f.cpu.push_back((after[n].cpu_seconds - before[n].cpu_seconds) / seconds);
        const TrafficCounters& a = after[n].relay.traffic;
        const TrafficCounters& b = before[n].relay.traffic;
        datagrams +=
            static_cast<double>((a.datagrams_sent - b.datagrams_sent) + (a.datagrams_received - b.datagrams_received));
        bytes += static_cast<double>((a.bytes_sent - b.bytes_sent) + (a.bytes_received - b.bytes_received));
        rounds += static_cast<double>(a.service_rounds - b.service_rounds);
        raw += static_cast<double>((a.raw_sent - b.raw_sent) + (a.raw_received - b.raw_received));
    }
    f.p50 = PercentileMs(relay_us, 0.50);
    f.p99 = PercentileMs(relay_us, 0.99);
    f.direct_p50 = PercentileMs(direct_us, 0.50);
    f.direct_p99 = PercentileMs(direct_us, 0.99);
    f.state_loss = rc.states_sent ? 1.0 - static_cast<double>(rc.states_received) / rc.states_sent : 0;
    f.calls_sent = rc.calls_sent;
    f.calls_received = rc.calls_received;
    f.datagrams_per_room = datagrams / seconds / ready;
    f.bytes_per_datagram = datagrams > 0 ? bytes / datagrams : 0;
    std::printf("relay: %.0f datagrams per room per second (in + out), %.0f bytes each, %.0f%% outside ENet, %.0f service "
                "rounds a second per node\n",
                f.datagrams_per_room, f.bytes_per_datagram, datagrams > 0 ? 100.0 * raw / datagrams : 0.0,
                rounds / seconds / static_cast<double>(relays.size()));
    {
        TrafficCounters t{};
        for (const RelayRunnerStats& a : after) {
            t.raw_dropped += a.relay.traffic.raw_dropped;
            t.datagrams_filtered += a.relay.traffic.datagrams_filtered;
            t.service_failures += a.relay.traffic.service_failures;
            t.half_open_reset += a.relay.traffic.half_open_reset;
        }
        std::printf("relay since start: %llu raw datagrams dropped, %llu filtered, %llu failed service calls, %llu "
                    "half-open peers reset\n",
                    static_cast<unsigned long long>(t.raw_dropped), static_cast<unsigned long long>(t.datagrams_filtered),
                    static_cast<unsigned long long>(t.service_failures),
                    static_cast<unsigned long long>(t.half_open_reset));
    }
    std::printf("relay thread(s) waited %.1f ms a second per node for a core\n",
                static_cast<double>(queued_after - queued_before) / 1e6 / seconds / static_cast<double>(relays.size()));
    std::printf("client threads ran %.1f and waited %.1f ms a second each for a core\n",
                static_cast<double>(clients_ran_after - clients_ran_before) / 1e6 / seconds / static_cast<double>(workers.size()),
                static_cast<double>(clients_after - clients_before) / 1e6 / seconds / static_cast<double>(workers.size()));
    std::printf("relay one-way latency: p50 %.3f ms, p99 %.3f ms over %zu samples\n", f.p50, f.p99, relay_us.size());
    std::printf("direct one-way latency: p50 %.3f ms, p99 %.3f ms over %zu samples\n", f.direct_p50, f.direct_p99,
                direct_us.size());
    std::printf("state records lost: %.3f %%, calls received %llu of %llu sent\n", f.state_loss * 100.0,
                static_cast<unsigned long long>(rc.calls_received), static_cast<unsigned long long>(rc.calls_sent));
    return true;
}

// The floor under the same load: as many rooms as a node held, the same frame loop, datagrams of
// the relay's size. Pinned like the first relay node: the forwarder on the highest core, the
// clients on the others.
bool RunFloor(const Options& options, int rooms, int threads, const std::vector<int>& cores, std::size_t bytes,
              double& cpu, double& p99) {
    FloorForwarder forwarder;
    if (!forwarder.Open()) {
        std::fprintf(stderr, "bench_relay_load: floor forwarder: %s\n", forwarder.error().c_str());
        return false;
    }
    std::atomic<int> phase{static_cast<int>(Phase::Setup)};
    std::vector<std::unique_ptr<FloorWorker>> workers;
    for (int t = 0; t < threads; ++t) {
        int count = rooms / threads + (t < rooms % threads ? 1 : 0);
        workers.push_back(std::make_unique<FloorWorker>(count, bytes, phase, options.calls, 77 + t));
        if (!workers.back()->Open(forwarder)) {
            std::fprintf(stderr, "bench_relay_load: floor sockets could not be opened\n");
            return false;
        }
    }
    bool pinned = cores.size() >= 3;
    if (pinned && !PinTo({cores.back()})) return false;
    forwarder.Start();
    if (pinned && !PinTo(std::vector<int>(cores.begin(), cores.end() - 1))) return false;
    for (auto& w : workers) w->Start();
    phase = static_cast<int>(Phase::Warmup);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double before = forwarder.cpu_seconds();
    std::uint64_t forwarded_before = forwarder.forwarded();
    auto started = Clock::now();
    phase = static_cast<int>(Phase::Measure);
    std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
    double after = forwarder.cpu_seconds();
    std::uint64_t forwarded_after = forwarder.forwarded();
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    phase = static_cast<int>(Phase::Stop);
    for (auto& w : workers) w->Join();
    forwarder.Stop();
    std::vector<std::int32_t> us;
    for (auto& w : workers) us.insert(us.end(), w->us.begin(), w->us.end());
    cpu = (after - before) / seconds;
    p99 = PercentileMs(us, 0.99);
    std::printf("floor: %.0f datagrams per room per second (in + out), %zu bytes each, p50 %.3f ms, p99 %.3f ms\n",
                2.0 * static_cast<double>(forwarded_after - forwarded_before) / seconds / rooms, bytes,
                PercentileMs(us, 0.5), p99);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) return 2;
    int hardware = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    int threads =
        options.threads > 0 ? options.threads : std::clamp(hardware - options.nodes - 1, 1, options.nodes > 1 ? 10 : 8);
    threads = std::min(threads, options.rooms * options.nodes);
    RaiseFileLimit();

    std::vector<int> cores = AllowedCores();
    RelayFigures f;
    if (!RunRelay(options, threads, cores, f)) return 1;
    // The floor at one node's load: the rooms a node held, so a run in which the overload guard
    // refused some compares like with like.
    const int floor_rooms = std::max(1, f.rooms / options.nodes);
    double floor_cpu = 0, floor_p99 = 0;
    bool floor = options.floor && RunFloor(options, floor_rooms, std::min(threads, floor_rooms), cores,
                                           static_cast<std::size_t>(f.bytes_per_datagram), floor_cpu, floor_p99);

    double cpu_max = *std::max_element(f.cpu.begin(), f.cpu.end());
    double cpu_mean = 0;
    for (double c : f.cpu) cpu_mean += c / static_cast<double>(f.cpu.size());
    std::printf("rooms: %d rooms\n", f.rooms);
    if (f.rooms < options.rooms * options.nodes)
        std::printf("rooms_refused: %d rooms (the relay was full; the floor ran at %d)\n",
                    options.rooms * options.nodes - f.rooms, floor_rooms);
    if (f.cpu.size() > 1) {
        std::printf("nodes: %zu nodes\n", f.cpu.size());
        for (std::size_t n = 0; n < f.cpu.size(); ++n) std::printf("node%zu_cpu: %.3f cores\n", n, f.cpu[n]);
        std::printf("server_cpu_per_node_max: %.3f cores\n", cpu_max);
    }
    std::printf("server_cpu: %.3f cores\n", cpu_mean);
    if (floor) {
        std::printf("floor_cpu: %.3f cores\n", floor_cpu);
        std::printf("cpu_ratio_to_floor: %.2f x\n", floor_cpu > 0 ? cpu_mean / floor_cpu : 0.0);
    }
    std::printf("datagrams_per_room: %.0f per s\n", f.datagrams_per_room);
    std::printf("added_latency_p50: %.3f ms\n", f.p50 - f.direct_p50);
    std::printf("added_latency_p99: %.3f ms\n", f.p99 - f.direct_p99);
    std::printf("state_records_lost: %.3f %%\n", f.state_loss * 100.0);
    std::printf("calls_lost: %llu calls\n",
                static_cast<unsigned long long>(f.calls_sent > f.calls_received ? f.calls_sent - f.calls_received : 0));
    if (options.directory) std::printf("directory_joins: %.0f joins/s\n", f.joins_per_second);
    return 0;
}
