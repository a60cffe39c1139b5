// ENet start-up, address parsing and host hardening shared by the server and client transports.
// Depends on enet_support.h, protocol_limits.h.
#include "rooms/enet_support.h"

#include "rooms/protocol_limits.h"

#include <charconv>
#include <chrono>

namespace kestrune::rooms {

bool EnetReady(std::string& error) {
    // ENet's start-up is idempotent on the platforms we build for; its clean-up is never needed.
    if (enet_initialize() != 0) {
        error = "ENet could not start";
        return false;
    }
    return true;
}

bool ParseEnetHost(const std::string& text, ENetAddress& out, std::string& error) {
    std::string host = text == "localhost" ? "127.0.0.1" : text;
    if (host.empty() || enet_address_set_host_ip(&out, host.c_str()) != 0) {
        error = "\"" + text + "\" is not a numeric IPv4 address";
        return false;
    }
    return true;
}

bool ParseEnetAddress(const std::string& text, std::uint16_t default_port, ENetAddress& out, std::string& error) {
    std::string host = text;
    std::uint16_t port = default_port;
    if (auto colon = text.rfind(':'); colon != std::string::npos) {
        host = text.substr(0, colon);
        std::string digits = text.substr(colon + 1);
        unsigned value = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value == 0 ||
            value > 65535) {
            error = "\"" + text + "\" has no valid port (1..65535)";
            return false;
        }
        port = static_cast<std::uint16_t>(value);
    }
    if (!ParseEnetHost(host, out, error)) return false;
    out.port = port;
    return true;
}

std::string EnetHostText(const ENetAddress& address) {
    char text[64] = {};
    if (enet_address_get_host_ip(&address, text, sizeof text) != 0) return "unknown";
    return text;
}

void HardenHost(ENetHost* host, const HostLimits& limits, DatagramFilterCounts* counts) {
    host->maximumPacketSize = limits.maximum_packet_bytes;
    host->maximumWaitingData = limits.maximum_waiting_bytes;
    if (limits.peers_per_address > 0) host->duplicatePeers = limits.peers_per_address;
    InstallDatagramFilter(host, counts);
}

std::uint64_t SteadyNowMs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

}  // namespace kestrune::rooms
