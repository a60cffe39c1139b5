// kestrune-relay: the room service as a program. Parses --port, --bind, --max-clients, the
// --directory node options and the --fault-* test settings (a worse network on purpose, logged loudly), runs the relay on its own
// thread, logs plain lines, prints a status line every 10 s, and stops cleanly on SIGINT / SIGTERM
// (waited for with sigtimedwait, so no signal handler and no global flag).
// Depends on rooms/relay_runner.h and rooms/enet_support.h (the bind address is read as the relay reads it).
#include "rooms/enet_support.h"
#include "rooms/relay/relay_runner.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

namespace {

// Turns the command line into a running relay and then leaves the main thread only waiting and
// reporting. parse_args fills a RelayArgs and checks it completely, main copies it into
// RelayOptions, and the stop signals are blocked before the runner starts. From then on the relay
// thread and main share one LineLog. The main loop wakes about every ten seconds, compares the
// runner's counters with the previous snapshot and logs the rates, until a stop signal ends it.
struct RelayArgs {
    // Loopback by default: other machines can reach the relay only when --bind names another
    // address.
    std::string bind = "127.0.0.1";
    unsigned port = 7777;
    unsigned max_clients = 4000;
    double overload_cpu = 0.8;
    kestrune::rooms::FaultSettings faults;
    std::string directory;  // redis://HOST:PORT, or empty: this relay alone
    std::string node_name;
    std::string public_address;
    bool help = false;
};

const char* kUsage =
    "usage: kestrune-relay [--port N] [--bind ADDR] [--max-clients N] [--overload-cpu S]\n"
    "                      [--directory redis://HOST:PORT [--node-name N] [--public-address IPV4:PORT]] [--help]\n"
    "  --port N         UDP port to listen on (default 7777)\n"
    "  --bind ADDR      IPv4 address to listen on (default 127.0.0.1; 0.0.0.0 for LAN play)\n"
    "  --max-clients N  most clients served at once (default 4000, at most 4079)\n"
    "  --overload-cpu S refuse new clients and rooms above this share of a core (default 0.8; 0: never)\n"
    "  --directory redis://HOST:PORT\n"
    "                   share a room directory in Redis with other nodes (default: run alone)\n"
    "  --node-name N    this node's name in the directory (letters, digits, '.', '_', '-';\n"
    "                   default made from the public address)\n"
    "  --public-address IPV4:PORT\n"
    "                   where clients sent here by other nodes connect (default BIND:PORT)\n"
    "  --fault-delay MS, --fault-jitter MS, --fault-loss P\n"
    "                   test setting: hold every message MS (plus 0..MS jitter) each way and lose a\n"
    "                   share P (0..1) of them on the wire (off by default)\n";

// Accepts plain digits only: "-1", "+5", "80x" and values too large for unsigned all fail. `out`
// is written only on success, so a refused value leaves the default in place.
bool read_number(const std::string& text, unsigned low, unsigned high, unsigned& out) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

// Reads name and value pairs from left to right; a repeated option takes its last value. --help
// does not end the parsing, so a bad option after it is still an error. On false, `error` holds
// the message and `args` may be partly filled.
bool parse_args(int argc, char** argv, RelayArgs& args, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            args.help = true;
            continue;
        }
        bool fault = a == "--fault-delay" || a == "--fault-jitter" || a == "--fault-loss";
        bool node = a == "--directory" || a == "--node-name" || a == "--public-address";
        // The name is checked before the value is fetched, so a mistyped last option is reported
        // as unknown rather than as lacking a value.
        if (a != "--port" && a != "--bind" && a != "--max-clients" && a != "--overload-cpu" && !fault && !node) {
            error = "unknown option " + a;
            return false;
        }
        if (i + 1 >= argc) {
            error = a + " needs a value";
            return false;
        }
        std::string v = argv[++i];
        if (a == "--bind") {
            // Checked here, so a mistyped address is a usage error like any other bad value.
            ENetAddress address{};
            std::string why;
            if (!kestrune::rooms::ParseEnetHost(v, address, why)) {
                error = "--bind: " + why;
                return false;
            }
            args.bind = v;
        } else if (a == "--directory") {
            // Host and port serve only the check here. The URL itself is kept, and main parses it
            // again for the directory settings.
            std::string host;
            std::uint16_t port = 0;
            if (!kestrune::rooms::ParseRedisUrl(v, host, port, error)) return false;
            args.directory = v;
        } else if (a == "--node-name") {
            if (!kestrune::rooms::ValidNodeName(v)) {
                error = "--node-name wants 1..64 letters, digits, '.', '_' or '-'";
                return false;
            }
            args.node_name = v;
        } else if (a == "--public-address") {
            // Redirected clients connect to it as they connect to --server: numeric, no lookup.
            ENetAddress address{};
            std::string why;
            // The port is required, so text without a colon is refused before the address parser
            // sees it.
            if (v.find(':') == std::string::npos) {
                error = "--public-address takes IPV4:PORT, not " + v;
                return false;
            }
            if (!kestrune::rooms::ParseEnetAddress(v, 0, address, why)) {
                error = "--public-address: " + why;
                return false;
            }
            args.public_address = v;
        } else if (a == "--port" && !read_number(v, 1, 65535, args.port)) {
            // Reached only when the number is refused. The read sits in the condition, so a good
            // value is stored there and the condition turns false; the later branches test other
            // names and do nothing. --max-clients works the same way.
            error = "--port wants 1..65535, not " + v;
            return false;
        } else if (a == "--max-clients" && !read_number(v, 1, 4079, args.max_clients)) {
            error = "--max-clients wants 1..4079, not " + v;
            return false;
        } else if (a == "--overload-cpu") {
            char* end = nullptr;
            double share = std::strtod(v.c_str(), &end);
            // The range test is written as a negation so that "nan", which strtod accepts, fails
            // it too. The end check refuses trailing text such as "0.8x".
            if (v.empty() || end != v.c_str() + v.size() || !(share >= 0 && share <= 1)) {
                error = "--overload-cpu wants a share from 0 to 1, not " + v;
                return false;
            }
            args.overload_cpu = share;
        } else if (a == "--fault-loss") {
            char* end = nullptr;
            double p = std::strtod(v.c_str(), &end);
            // Same form as for --overload-cpu, for the same NaN reason. A loss of 5 percent is
            // written 0.05.
            if (v.empty() || end != v.c_str() + v.size() || !(p >= 0 && p <= 1)) {
                error = "--fault-loss wants a share from 0 to 1, not " + v;
                return false;
            }
            args.faults.loss = p;
        } else if (fault) {
            // --fault-loss was taken by the branch above, so only the delay and the jitter arrive
            // here; they share one range and differ in the field they fill.
            unsigned ms = 0;
            if (!read_number(v, 0, 10000, ms)) {
                error = a + " wants 0..10000 ms, not " + v;
                return false;
            }
            (a == "--fault-delay" ? args.faults.delay_ms : args.faults.jitter_ms) = ms;
        }
    }
    // Checks between options wait until the loop is done, so --node-name may come before
    // --directory.
    if (args.directory.empty() && (!args.node_name.empty() || !args.public_address.empty())) {
        error = "--node-name and --public-address need --directory";
        return false;
    }
    if (!args.directory.empty() && args.public_address.empty() && args.bind == "0.0.0.0") {
        error = "with --bind 0.0.0.0 and --directory, say where clients reach this node: --public-address";
        return false;
    }
    return true;
}

// Lines from the relay thread and from main, whole and timestamped.
class LineLog {
public:
    // Called from both threads. The stamp is built in local storage with the reentrant
    // localtime_r, so the lock is needed only for the output. If the time cannot be converted, the
    // line goes out with an empty stamp.
    void write(const std::string& line) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        char stamp[32] = "";
        if (localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        std::lock_guard<std::mutex> lock(mutex_);
        std::fprintf(stderr, "%s kestrune-relay: %s\n", stamp, line.c_str());
        std::fflush(stderr);
    }

private:
    std::mutex mutex_;
};

}  // namespace

// Returns 2 for a bad command line, 1 when the signals cannot be blocked or the relay does not
// start, and 0 after --help or once the relay has been stopped.
int main(int argc, char** argv) {
    using namespace kestrune::rooms;
    RelayArgs args;
    std::string error;
    if (!parse_args(argc, argv, args, error)) {
        std::fprintf(stderr, "kestrune-relay: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (args.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    // Block the stop signals before the relay thread exists, so only sigtimedwait sees them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // A new thread inherits its creator's signal mask, so this must stay ahead of relay.Start. The
    // call returns its error number directly instead of setting errno.
    if (int e = pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr); e != 0) {
        std::fprintf(stderr, "kestrune-relay: cannot block signals (error %d)\n", e);
        return 1;
    }

    // The log callback keeps a reference to this object. Declared before `relay`, it is destroyed
    // after it.
    LineLog log;
    RelayOptions options;
    options.bind_address = args.bind;
    // parse_args limits the port to 1..65535, so the cast loses nothing.
    options.port = static_cast<std::uint16_t>(args.port);
    options.core.max_clients = args.max_clients;
    options.core.overload_cpu = args.overload_cpu;
    options.log = [&log](const std::string& line) { log.write(line); };
    options.faults = args.faults;
    if (!args.directory.empty()) {
        RedisDirectorySettings d;
        // The same text already passed this parser in parse_args, so the result is not tested
        // again.
        ParseRedisUrl(args.directory, d.host, d.port, error);
        d.node_name = args.node_name;
        d.public_address = args.public_address;
        options.directory = d;
    }
    if (args.faults.Active())
        log.write("WARNING: FAULT INJECTION ON (" + args.faults.Describe() + "): a test setting, not for play");
    RelayRunner relay;
    if (!relay.Start(options)) {
        log.write("cannot start: " + relay.Error());
        return 1;
    }

    // The first snapshot and its time are the baseline for the first status line's rates.
    RelayRunnerStats last = relay.Stats();
    timespec last_time{};
    clock_gettime(CLOCK_MONOTONIC, &last_time);
    while (true) {
        timespec wait{10, 0};
        int caught = sigtimedwait(&stop_signals, nullptr, &wait);
        if (caught == SIGINT || caught == SIGTERM) {
            log.write(std::string("stopping on ") + (caught == SIGINT ? "SIGINT" : "SIGTERM"));
            break;
        }
        // EAGAIN is the normal ten-second timeout and EINTR an interrupted wait; both go on to the
        // status check. Another error would return at once each time and make the loop spin, so it
        // ends the relay.
        if (caught < 0 && errno != EAGAIN && errno != EINTR) {
            log.write("cannot wait for signals; stopping");
            break;
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The monotonic clock ignores changes to the system time. The nanosecond part may be
        // negative and still adds up: from 12.9 s to 23.0 s is 11 - 0.9 = 10.1 s.
        double seconds = static_cast<double>(now.tv_sec - last_time.tv_sec) +
                         static_cast<double>(now.tv_nsec - last_time.tv_nsec) / 1e9;
        if (seconds < 9.5) continue;  // woken early by EINTR: status stays on its 10 s beat
        RelayRunnerStats s = relay.Stats();
        // Dividing by the measured time keeps the rate right when a wait runs long: 300 more
        // messages over 10 s is 30 per second.
        double in = static_cast<double>(s.relay.messages_in - last.relay.messages_in) / seconds;
        double out = static_cast<double>(s.relay.messages_out - last.relay.messages_out) / seconds;
        char line[300];
        std::snprintf(line, sizeof line,
                      "status: %zu clients, %zu rooms, %.0f messages/s in, %.0f messages/s out, "
                      "%llu datagrams filtered, %llu connects limited, %llu half-open reset",
                      s.relay.clients, s.relay.rooms, in, out,
                      static_cast<unsigned long long>(s.relay.traffic.datagrams_filtered),
                      static_cast<unsigned long long>(s.relay.traffic.connects_limited),
                      static_cast<unsigned long long>(s.relay.traffic.half_open_reset));
        log.write(line);
        // Snapshot and time must move together, or the next rates would divide one span's messages
        // by another span's length.
        last = s;
        last_time = now;
    }
    relay.Stop();
    log.write("stopped");
    return 0;
}
