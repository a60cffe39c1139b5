// Checks each raw UDP datagram before ENet parses it, through the host's intercept callback:
// too short for an ENet header and command, longer than the host's MTU, compressed (we never
// compress), naming a peer slot the host does not have, or a connectionless datagram that is not
// a connect. ENet 1.3.17's own parser is the second line; this one keeps junk off it cheaply.
// Depends on ENet.
#pragma once

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrune::rooms {

// The relay's connect guard adds: RateLimited (over the source address's allowance), Challenge (a
// cookie request, answered) and BadCookie (a connect without a fresh cookie for its address).
enum class DatagramVerdict : std::uint8_t {
    Pass,
    TooShort,
    TooLong,
    Compressed,
    BadPeerId,
    NotConnect,
    RateLimited,
    Challenge,
    BadCookie
};

// Whether a datagram that passed CheckDatagram opens a connection (a connect to no peer yet).
bool IsConnectDatagram(std::span<const std::uint8_t> datagram);

DatagramVerdict CheckDatagram(std::span<const std::uint8_t> datagram, std::size_t mtu, std::size_t peer_count);

struct DatagramFilterCounts {
    std::uint64_t passed = 0;
    std::uint64_t dropped = 0;
};

// Installs the filter on `host`; `counts` must outlive the host. The counters ride in the host's
// compressor context, the one user pointer an ENetHost has: with no compress / decompress
// functions set, ENet 1.3.17 never compresses and never calls into the compressor.
void InstallDatagramFilter(ENetHost* host, DatagramFilterCounts* counts);

}  // namespace kestrune::rooms
