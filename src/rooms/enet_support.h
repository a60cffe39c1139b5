// What both ENet transports share: library start-up, reading "HOST:PORT" without DNS, address
// text, the limits every host gets (packet size, waiting data, peers per address, the datagram
// filter) and a millisecond clock. Depends on ENet and datagram_filter.h.
#pragma once

#include "rooms/datagram_filter.h"

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrune::rooms {

// False with a message when ENet cannot start. Safe to call more than once.
bool EnetReady(std::string& error);

// "A.B.C.D", "A.B.C.D:PORT", "localhost[:PORT]" (numeric IPv4 only: a lookup could block).
bool ParseEnetAddress(const std::string& text, std::uint16_t default_port, ENetAddress& out, std::string& error);

// Bind addresses: the same forms without a port ("0.0.0.0" listens on every interface).
bool ParseEnetHost(const std::string& text, ENetAddress& out, std::string& error);

std::string EnetHostText(const ENetAddress& address);

struct HostLimits {
    std::size_t maximum_packet_bytes = 0;
    std::size_t maximum_waiting_bytes = 0;
    std::size_t peers_per_address = 0;  // 0: ENet's default (no limit)
};

void HardenHost(ENetHost* host, const HostLimits& limits, DatagramFilterCounts* counts);

std::uint64_t SteadyNowMs();

}  // namespace kestrune::rooms
