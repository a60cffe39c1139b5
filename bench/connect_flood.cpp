// A connect flood against one relay, then a newcomer: --connects (5000) half-open ENet connects
// from --sources (250) loopback addresses 127.0.0.2 and up. Each attacker socket asks for a
// cookie as a real client does, puts it in an ENet-shaped connect, and never answers the relay's
// verify, so whatever it gets stays half-open; the connects go out in one burst. Then a
// real rooms Client connects to the relay; prints how long it took and whether it got in.
// Depends on kestrune_relay (and ENet through it).
#include "rooms/client.h"
#include "rooms/connect_challenge.h"
#include "rooms/relay/relay_runner.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace kestrune::rooms;
using Clock = std::chrono::steady_clock;

namespace {

bool ReadInt(const char* text, int low, int high, int& out) {
    std::string s = text;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out >= low && out <= high;
}

// A UDP socket bound to 127.0.0.<last> on a free port, non-blocking; -1 on failure.
int BoundSocket(int last) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl((127u << 24) | static_cast<std::uint32_t>(last));
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// An ENet connect as a client's host sends it: peer id "none" with a sent time, then CONNECT.
std::vector<std::uint8_t> EnetConnect(std::uint16_t outgoing_peer, std::uint32_t connect_id, std::uint32_t cookie) {
    std::vector<std::uint8_t> d(4 + sizeof(ENetProtocolConnect), 0);
    std::uint16_t peer_field = htons(static_cast<std::uint16_t>(static_cast<int>(ENET_PROTOCOL_MAXIMUM_PEER_ID) |
                                                                static_cast<int>(ENET_PROTOCOL_HEADER_FLAG_SENT_TIME)));
    std::uint16_t sent_time = htons(static_cast<std::uint16_t>(connect_id));
    std::memcpy(d.data(), &peer_field, 2);
    std::memcpy(d.data() + 2, &sent_time, 2);
    ENetProtocolConnect c{};
    c.header.command = static_cast<enet_uint8>(static_cast<int>(ENET_PROTOCOL_COMMAND_CONNECT) |
                                               static_cast<int>(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE));
    c.header.channelID = 0xFF;
    c.header.reliableSequenceNumber = htons(1);
    c.outgoingPeerID = htons(outgoing_peer);
    c.incomingSessionID = 0xFF;
    c.outgoingSessionID = 0xFF;
    c.mtu = htonl(ENET_HOST_DEFAULT_MTU);
    c.windowSize = htonl(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
    c.channelCount = htonl(2);
    c.packetThrottleInterval = htonl(ENET_PEER_PACKET_THROTTLE_INTERVAL);
    c.packetThrottleAcceleration = htonl(ENET_PEER_PACKET_THROTTLE_ACCELERATION);
    c.packetThrottleDeceleration = htonl(ENET_PEER_PACKET_THROTTLE_DECELERATION);
    c.connectID = connect_id;
    c.data = htonl(cookie);
    std::memcpy(d.data() + 4, &c, sizeof c);
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    int connects = 5000, sources = 250;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        int* target = a == "--connects" ? &connects : a == "--sources" ? &sources : nullptr;
        if (!target || i + 1 >= argc || !ReadInt(argv[++i], 1, a == "--sources" ? 250 : 100000, *target)) {
            std::fprintf(stderr, "usage: bench_connect_flood [--connects N] [--sources 1..250]\n");
            return 2;
        }
    }
    // The shipped settings: this is what an operator runs.
    RelayOptions options;
    options.port = 0;
    RelayRunner relay;
    if (!relay.Start(options)) {
        std::fprintf(stderr, "bench_connect_flood: %s\n", relay.Error().c_str());
        return 1;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(relay.Port());
    auto* to = reinterpret_cast<const sockaddr*>(&target);

    // One socket per connect, spread over the sources: first every cookie request (the answers
    // collected as they come), then every connect in one burst, the newcomer right behind it.
    std::vector<int> sockets;
    int bind_failed = 0;
    const auto request = CookieRequest();
    for (int i = 0; i < connects; ++i) {
        int fd = BoundSocket(2 + i % sources);
        if (fd < 0) {
            ++bind_failed;
            continue;
        }
        sockets.push_back(fd);
        if (sendto(fd, request.data(), request.size(), 0, to, sizeof target) <= 0) std::perror("sendto");
    }
    std::vector<std::uint32_t> cookie_of(sockets.size(), 0);
    std::vector<bool> has_cookie(sockets.size(), false);
    int cookies = 0;
    for (int round = 0; round < 20; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (std::size_t i = 0; i < sockets.size(); ++i) {
            if (has_cookie[i]) continue;
            std::uint8_t buffer[64];
            ssize_t got = recv(sockets[i], buffer, sizeof buffer, 0);
            if (got > 0 && ParseCookieReply({buffer, static_cast<std::size_t>(got)}, cookie_of[i])) {
                has_cookie[i] = true;
                ++cookies;
            }
        }
    }
    int sent = 0;
    auto flood_started = Clock::now();
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        std::vector<std::uint8_t> connect = EnetConnect(static_cast<std::uint16_t>(i & 0xFFF),
                                                        0x51000000u + static_cast<std::uint32_t>(i), cookie_of[i]);
        if (sendto(sockets[i], connect.data(), connect.size(), 0, to, sizeof target) > 0) ++sent;
    }
    double flood_ms = std::chrono::duration<double, std::milli>(Clock::now() - flood_started).count();
    std::printf(
        "flood: %d connects sent from %d addresses in %.0f ms, %d of them with a cookie, %d sockets not bound\n", sent,
        sources, flood_ms, cookies, bind_failed);

    // The newcomer, right behind the flood.
    Client newcomer;
    auto started = Clock::now();
    bool connected = false, failed = false;
    std::string why;
    if (!newcomer.Connect("127.0.0.1:" + std::to_string(relay.Port()), "bench")) {
        failed = true;
        why = "Connect refused at once";
    }
    while (!connected && !failed && Clock::now() - started < std::chrono::seconds(30)) {
        for (const Event& e : newcomer.Poll()) {
            if (e.kind == EventKind::ConnectFailed || e.kind == EventKind::Disconnected) {
                failed = true;
                why = std::string(DisconnectCauseName(e.cause)) + " " + e.reason;
            }
        }
        if (newcomer.State() == ConnectionState::ConnectedToMaster) connected = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    double connect_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    if (!connected) std::printf("newcomer did not get in: %s\n", why.empty() ? "timed out" : why.c_str());
    // What the relay made of it, once the half-open peers have had their second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const TrafficCounters& t = relay.Stats().relay.traffic;
    std::printf(
        "relay: %llu datagrams in, %llu dropped before ENet, %llu connects over their allowance, %llu half-open "
        "peers reset\n",
        static_cast<unsigned long long>(t.datagrams_received), static_cast<unsigned long long>(t.datagrams_filtered),
        static_cast<unsigned long long>(t.connects_limited), static_cast<unsigned long long>(t.half_open_reset));
    newcomer.Disconnect();
    for (int fd : sockets) close(fd);
    relay.Stop();

    std::printf("flood_connects: %d connects\n", sent);
    std::printf("flood_sources: %d addresses\n", sources);
    std::printf("newcomer_connect: %.1f ms\n", connect_ms);
    std::printf("newcomer_connected: %s\n", connected ? "yes" : "no");
    return connected ? 0 : 1;
}
