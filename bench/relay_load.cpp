// bench_relay_load: K rooms of two clients on loopback at the game's rates (each client 35 state
// records a second of 7 floats and a bool, and 20 small remote calls a second) through an embedded
// relay for S seconds. Reports the relay thread's CPU share, the one-way latency it adds (p50 /
// p99, against a direct ENet loopback echo run in the same threads at the same time) and the bytes
// per second per room at the relay. Options: --rooms K (1000), --seconds S (30), --threads T.
// Depends on kestrune_rooms (and ENet through it).
#include "rooms/client.h"
#include "rooms/enet_client_transport.h"
#include "rooms/relay/enet_server_transport.h"
#include "rooms/protocol.h"
#include "rooms/relay/relay_runner.h"

#include <sys/epoll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kestrune::rooms;
using Clock = std::chrono::steady_clock;

constexpr double kStateRate = 35.0;
constexpr double kCallRate = 20.0;
constexpr std::size_t kRecordBytes = 7 * 4 + 1;  // 7 floats and a bool

enum class Phase : int { Setup, Warmup, Measure, Stop };

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

struct Options {
    int rooms = 1000;
    int seconds = 30;
    int threads = 0;  // 0: from the machine
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        int* target = a == "--rooms" ? &o.rooms : a == "--seconds" ? &o.seconds : a == "--threads" ? &o.threads : nullptr;
        if (target == nullptr || i + 1 >= argc) {
            std::fprintf(stderr, "usage: bench_relay_load [--rooms K] [--seconds S] [--threads T]\n");
            return false;
        }
        std::string v = argv[++i];
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), *target);
        if (ec != std::errc() || end != v.data() + v.size() || *target < 0) {
            std::fprintf(stderr, "bench_relay_load: bad value %s for %s\n", v.c_str(), a.c_str());
            return false;
        }
    }
    if (o.rooms < 1 || o.rooms > 2000 || o.seconds < 1) {
        std::fprintf(stderr, "bench_relay_load: --rooms wants 1..2000 and --seconds at least 1\n");
        return false;
    }
    return true;
}

std::vector<std::uint8_t> stamped_record(std::int64_t stamp) {
    std::vector<std::uint8_t> record(kRecordBytes, 0);
    std::memcpy(record.data(), &stamp, sizeof stamp);
    record.back() = 1;
    return record;
}

std::int64_t record_stamp(const std::vector<std::uint8_t>& record) {
    std::int64_t stamp = 0;
    if (record.size() >= sizeof stamp) std::memcpy(&stamp, record.data(), sizeof stamp);
    return stamp;
}

std::vector<Value> stamped_args(std::int32_t view, std::int64_t stamp) {
    return {view, static_cast<std::int32_t>(stamp >> 32), static_cast<std::int32_t>(stamp & 0xFFFFFFFF), true};
}

std::int64_t args_stamp(const std::vector<Value>& args) {
    if (args.size() < 3 || !std::holds_alternative<std::int32_t>(args[1]) ||
        !std::holds_alternative<std::int32_t>(args[2]))
        return 0;
    auto hi = static_cast<std::uint32_t>(std::get<std::int32_t>(args[1]));
    auto lo = static_cast<std::uint32_t>(std::get<std::int32_t>(args[2]));
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(hi) << 32) | lo);
}

struct Sender {
    std::int64_t next_state = 0;
    std::int64_t next_call = 0;
};

struct Counts {
    std::uint64_t states_sent = 0, states_received = 0, calls_sent = 0, calls_received = 0;
};

// One room: two clients matched on a key of their own, each with a fighter.
struct Pair {
    std::unique_ptr<Client> a, b;
    std::string key;
    std::int32_t view[2] = {0, 0};
    Sender send[2];
    bool created = false, joining = false, ready = false, failed = false;
};

// The baseline: an ENet client end talking straight to an ENet server end, echoing everything.
struct Direct {
    std::unique_ptr<EnetServerTransport> server;
    std::unique_ptr<ClientTransport> client;
    ConnectionId connection = 0;
    bool connected = false;
    Sender send;
};

class Worker {
public:
    Worker(int first_room, int rooms, const std::string& relay, const std::atomic<int>& phase)
        : relay_(relay), phase_(phase) {
        for (int r = 0; r < rooms; ++r) {
            Pair p;
            p.key = "KestruneBench" + std::to_string(first_room + r);
            pairs_.push_back(std::move(p));
        }
    }

    void Start() { thread_ = std::thread([this] { Run(); }); }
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
        open_direct();
        std::size_t next_connect = 0;
        std::int64_t next_batch = 0;
        while (phase() != Phase::Stop) {
            std::int64_t now = now_ns();
            // Connect in small batches so the relay's accept path is not flooded.
            if (next_connect < pairs_.size() && now >= next_batch) {
                for (int i = 0; i < 8 && next_connect < pairs_.size(); ++i) connect_pair(pairs_[next_connect++]);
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
            for (int i = 0; i < n; ++i) handle_ready(ready[i].data.u64);
            for (std::size_t i = 0; i < pairs_.size(); ++i) {
                Pair& p = pairs_[i];
                if (sweep || !p.ready) {
                    poll_client(p, 0);
                    poll_client(p, 1);
                }
                if (p.ready) send_due(p, now_ns());
            }
            if (direct_.connected) send_direct(now_ns());
            if (sweep || !direct_.connected) service_direct();
        }
        for (Pair& p : pairs_) {
            if (p.a) p.a->Disconnect();
            if (p.b) p.b->Disconnect();
        }
        close(epoll_);
    }

    void watch(int fd, std::uint64_t tag) {
        if (fd < 0) return;
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.u64 = tag;
        if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) != 0) std::perror("epoll_ctl");
    }

    // Tags: pair index * 2 + side for clients; the two direct ends above them.
    std::uint64_t direct_server_tag() const { return pairs_.size() * 2; }
    std::uint64_t direct_client_tag() const { return pairs_.size() * 2 + 1; }

    void handle_ready(std::uint64_t tag) {
        if (tag == direct_server_tag() || tag == direct_client_tag()) {
            service_direct();
            return;
        }
        Pair& p = pairs_[tag / 2];
        poll_client(p, static_cast<int>(tag % 2));
    }

    void connect_pair(Pair& p) {
        ClientSettings settings;
        settings.connect_timeout_ms = 20'000;
        p.a = std::make_unique<Client>(settings);
        p.b = std::make_unique<Client>(settings);
        if (!p.a->Connect(relay_, "bench") || !p.b->Connect(relay_, "bench")) {
            Fail(p);
            return;
        }
        std::size_t index = static_cast<std::size_t>(&p - pairs_.data());
        watch(p.a->WaitHandle(), index * 2);
        watch(p.b->WaitHandle(), index * 2 + 1);
    }

    void Fail(Pair& p) {
        if (!p.failed) ++failed_;
        p.failed = true;
    }

    void poll_client(Pair& p, int side) {
        Client* c = side == 0 ? p.a.get() : p.b.get();
        if (c == nullptr || p.failed) return;
        for (const Event& e : c->Poll()) {
            switch (e.kind) {
                case EventKind::StateRecord: record(relay_us, relay_counts.states_received, record_stamp(e.record)); break;
                case EventKind::RemoteCall: record(relay_us, relay_counts.calls_received, args_stamp(e.args)); break;
                case EventKind::ConnectFailed:
                case EventKind::Disconnected: Fail(p); break;
                default: break;
            }
        }
        advance_setup(p);
    }

    // a creates the room with its key, then b joins it at random by that key; then the fighters.
    void advance_setup(Pair& p) {
        if (p.ready || p.failed) return;
        if (!p.created && p.a->State() == ConnectionState::ConnectedToMaster) {
            RoomOptions options;
            options.max_players = 2;
            options.custom = {{p.key, p.key}};
            options.lobby_properties = {p.key};
            p.created = p.a->CreateRoom(options);
        }
        if (p.a->InRoom() && !p.joining && p.b->State() == ConnectionState::ConnectedToMaster) {
            p.joining = p.b->JoinRandomRoom({{p.key, p.key}}, 2);
        }
        if (p.joining && p.b->State() == ConnectionState::ConnectedToMaster) p.joining = false;  // try again
        if (p.a->InRoom() && p.b->InRoom()) {
            p.view[0] = p.a->CreateObject("FighterOnline0", {-3, 0, 0}, {});
            p.view[1] = p.b->CreateObject("FighterOnline1", {3, 0, 0}, {});
            std::int64_t now = now_ns();
            // Spread the senders over the period so the load is even.
            for (int side = 0; side < 2; ++side) {
                p.send[side].next_state = now + static_cast<std::int64_t>(phase_offset(1e9 / kStateRate));
                p.send[side].next_call = now + static_cast<std::int64_t>(phase_offset(1e9 / kCallRate));
            }
            p.ready = true;
            ++ready_;
        }
    }

    double phase_offset(double period_ns) {
        seed_ = seed_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed_ >> 11) / static_cast<double>(1ull << 53) * period_ns;
    }

    void record(std::vector<std::int32_t>& samples, std::uint64_t& counter, std::int64_t stamp) {
        if (phase() != Phase::Measure || stamp == 0) return;
        ++counter;
        samples.push_back(static_cast<std::int32_t>(std::min<std::int64_t>((now_ns() - stamp) / 1000, INT32_MAX)));
    }

    void send_due(Pair& p, std::int64_t now) {
        if (phase() == Phase::Setup) return;
        bool measuring = phase() == Phase::Measure;
        for (int side = 0; side < 2; ++side) {
            Client& c = side == 0 ? *p.a : *p.b;
            Sender& s = p.send[side];
            bool sent = false;
            if (now >= s.next_state) {
                s.next_state += static_cast<std::int64_t>(1e9 / kStateRate);
                c.SendState(p.view[side], stamped_record(now_ns()));
                relay_counts.states_sent += measuring;
                sent = true;
            }
            if (now >= s.next_call) {
                s.next_call += static_cast<std::int64_t>(1e9 / kCallRate);
                c.Call(p.view[side], "SetBoolAnimator", stamped_args(p.view[side], now_ns()), false);
                relay_counts.calls_sent += measuring;
                sent = true;
            }
            if (sent) c.Flush();
        }
    }

    void open_direct() {
        EnetServerOptions options;
        options.port = 0;
        options.max_connections = 2;
        std::string error;
        direct_.server = EnetServerTransport::Open(options, error);
        if (!direct_.server) {
            std::fprintf(stderr, "bench_relay_load: direct echo end: %s\n", error.c_str());
            return;
        }
        DisconnectCause cause{};
        direct_.client = EnetClientTransport::Open("127.0.0.1:" + std::to_string(direct_.server->Port()), 0, error, cause);
        if (!direct_.client) {
            std::fprintf(stderr, "bench_relay_load: direct echo client: %s\n", error.c_str());
            return;
        }
        watch(direct_.server->WaitHandle(), direct_server_tag());
        watch(direct_.client->WaitHandle(), direct_client_tag());
        std::int64_t now = now_ns();
        direct_.send.next_state = now;
        direct_.send.next_call = now + static_cast<std::int64_t>(phase_offset(1e9 / kCallRate));
    }

    void service_direct() {
        if (!direct_.server || !direct_.client) return;
        events_.clear();
        direct_.server->Service(0, events_);
        for (const TransportEvent& e : events_) {
            if (e.kind == TransportEventKind::Connected) direct_.connection = e.connection;
            if (e.kind != TransportEventKind::Received) continue;
            note_direct(e.bytes);
            // The echo: straight back, as fast as the relay could ever answer.
            direct_.server->Send(e.connection, e.channel, e.bytes);
        }
        direct_.server->Flush();
        events_.clear();
        direct_.client->Service(events_);
        for (const TransportEvent& e : events_) {
            if (e.kind == TransportEventKind::Connected) {
                direct_.connected = true;
                direct_ok_ = true;
            }
            if (e.kind == TransportEventKind::Received) note_direct(e.bytes);
        }
    }

    void note_direct(const std::vector<std::uint8_t>& bytes) {
        StateRecord state;
        RemoteCall call;
        if (Decode(bytes, state) == DecodeError::None)
            record(direct_us, direct_counts.states_received, record_stamp(state.data));
        else if (Decode(bytes, call) == DecodeError::None)
            record(direct_us, direct_counts.calls_received, args_stamp(call.args));
    }

    // The direct pair sends at one client's rates; the echo doubles it, like a room's two clients.
    void send_direct(std::int64_t now) {
        if (phase() == Phase::Setup) return;
        bool measuring = phase() == Phase::Measure;
        bool sent = false;
        if (now >= direct_.send.next_state) {
            direct_.send.next_state += static_cast<std::int64_t>(1e9 / kStateRate);
            direct_.client->Send(kStateChannel, Encode(StateRecord{1001, stamped_record(now_ns())}));
            direct_counts.states_sent += measuring;
            sent = true;
        }
        if (now >= direct_.send.next_call) {
            direct_.send.next_call += static_cast<std::int64_t>(1e9 / kCallRate);
            direct_.client->Send(kReliableChannel,
                                 Encode(RemoteCall{1001, "SetBoolAnimator", stamped_args(1001, now_ns()), false}));
            direct_counts.calls_sent += measuring;
            sent = true;
        }
        if (sent) direct_.client->Flush();
    }

    std::string relay_;
    const std::atomic<int>& phase_;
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

double percentile_ms(std::vector<std::int32_t>& us, double q) {
    if (us.empty()) return 0;
    auto k = static_cast<std::size_t>(q * static_cast<double>(us.size() - 1));
    std::nth_element(us.begin(), us.begin() + static_cast<std::ptrdiff_t>(k), us.end());
    return us[k] / 1000.0;
}

void raise_file_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) std::perror("setrlimit");
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) return 2;
    int hardware = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    int threads = options.threads > 0 ? options.threads : std::clamp(hardware - 2, 1, 8);
    threads = std::min(threads, options.rooms);
    raise_file_limit();

    RelayOptions relay_options;
    relay_options.port = 0;
    relay_options.core.max_clients = static_cast<std::size_t>(options.rooms) * 2 + 8;
    relay_options.core.max_clients_per_address = relay_options.core.max_clients;  // everyone is on 127.0.0.1
    RelayRunner relay;
    if (!relay.Start(relay_options)) {
        std::fprintf(stderr, "bench_relay_load: %s\n", relay.Error().c_str());
        return 1;
    }
    std::string address = "127.0.0.1:" + std::to_string(relay.Port());
    std::printf("relay on %s, %d rooms, %d client threads, %d s\n", address.c_str(), options.rooms, threads,
                options.seconds);

    std::atomic<int> phase{static_cast<int>(Phase::Setup)};
    std::vector<std::unique_ptr<Worker>> workers;
    int first = 0;
    for (int t = 0; t < threads; ++t) {
        int count = options.rooms / threads + (t < options.rooms % threads ? 1 : 0);
        workers.push_back(std::make_unique<Worker>(first, count, address, phase));
        first += count;
    }
    for (auto& w : workers) w->Start();

    auto setup_deadline = Clock::now() + std::chrono::seconds(90);
    int ready = 0, failed = 0;
    while (Clock::now() < setup_deadline) {
        ready = failed = 0;
        bool direct = true;
        for (auto& w : workers) {
            ready += w->ready();
            failed += w->failed();
            direct = direct && w->direct_ready();
        }
        if (ready + failed >= options.rooms && direct) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::printf("rooms ready: %d, failed: %d\n", ready, failed);
    if (ready == 0) {
        phase = static_cast<int>(Phase::Stop);
        for (auto& w : workers) w->Join();
        std::fprintf(stderr, "bench_relay_load: no room came up\n");
        return 1;
    }

    phase = static_cast<int>(Phase::Warmup);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    RelayRunnerStats before = relay.Stats();
    auto started = Clock::now();
    phase = static_cast<int>(Phase::Measure);
    std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
    phase = static_cast<int>(Phase::Stop);
    RelayRunnerStats after = relay.Stats();
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    for (auto& w : workers) w->Join();
    relay.Stop();

    std::vector<std::int32_t> relay_us, direct_us;
    Counts rc, dc;
    for (auto& w : workers) {
        relay_us.insert(relay_us.end(), w->relay_us.begin(), w->relay_us.end());
        direct_us.insert(direct_us.end(), w->direct_us.begin(), w->direct_us.end());
        rc.states_sent += w->relay_counts.states_sent;
        rc.states_received += w->relay_counts.states_received;
        rc.calls_sent += w->relay_counts.calls_sent;
        rc.calls_received += w->relay_counts.calls_received;
        dc.states_sent += w->direct_counts.states_sent;
        dc.states_received += w->direct_counts.states_received;
    }
    double cpu = (after.cpu_seconds - before.cpu_seconds) / seconds;
    double bytes = static_cast<double>((after.relay.traffic.bytes_sent - before.relay.traffic.bytes_sent) +
                                       (after.relay.traffic.bytes_received - before.relay.traffic.bytes_received));
    double messages = static_cast<double>((after.relay.messages_in - before.relay.messages_in) +
                                          (after.relay.messages_out - before.relay.messages_out));
    double relay_p50 = percentile_ms(relay_us, 0.50), relay_p99 = percentile_ms(relay_us, 0.99);
    double direct_p50 = percentile_ms(direct_us, 0.50), direct_p99 = percentile_ms(direct_us, 0.99);
    double state_loss = rc.states_sent ? 1.0 - static_cast<double>(rc.states_received) / rc.states_sent : 0;

    double datagrams = static_cast<double>(
        (after.relay.traffic.datagrams_sent - before.relay.traffic.datagrams_sent) +
        (after.relay.traffic.datagrams_received - before.relay.traffic.datagrams_received));
    std::printf("relay messages: %.0f per second (in + out), UDP datagrams: %.0f per second (in + out)\n",
                messages / seconds, datagrams / seconds);
    std::printf("relay one-way latency: p50 %.3f ms, p99 %.3f ms over %zu samples\n", relay_p50, relay_p99,
                relay_us.size());
    std::printf("direct one-way latency: p50 %.3f ms, p99 %.3f ms over %zu samples\n", direct_p50, direct_p99,
                direct_us.size());
    std::printf("state records lost: %.3f %%, calls received %llu of %llu sent\n", state_loss * 100.0,
                static_cast<unsigned long long>(rc.calls_received), static_cast<unsigned long long>(rc.calls_sent));
    std::printf("rooms: %d rooms\n", ready);
    std::printf("server_cpu: %.3f cores\n", cpu);
    std::printf("added_latency_p50: %.3f ms\n", relay_p50 - direct_p50);
    std::printf("added_latency_p99: %.3f ms\n", relay_p99 - direct_p99);
    std::printf("bytes_per_room: %.0f B/s\n", bytes / seconds / ready);
    return 0;
}
