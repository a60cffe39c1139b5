// Bundles outside ENet: once a connection is up, the relay offers the client a random token, and
// from then on the two ends send their bundles (the unreliable channel) as plain datagrams on the
// same UDP sockets: "KSTB", the token, a sequence number, the bundle. ENet still carries the
// connect and the reliable channel, but no longer reads, queues and copies the traffic of a room;
// once bundles flow they keep the connection alive, and ENet's keep-alive is slowed. Neither
// datagram can be one ENet would take (its header would say compressed), and the relay takes one
// only from the address its connection has.
// Depends on the standard library only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrune::rooms {

inline constexpr std::size_t kRawOfferBytes = 4 + 8;       // "KSTT", token
inline constexpr std::size_t kRawHeaderBytes = 4 + 8 + 4;  // "KSTB", token, sequence
// Larger bundles go through ENet, which fragments them.
inline constexpr std::size_t kMaxRawPayloadBytes = 1200;

std::array<std::uint8_t, kRawOfferBytes> RawOffer(std::uint64_t token);
bool ParseRawOffer(std::span<const std::uint8_t> datagram, std::uint64_t& token);

// Writes the header into the first kRawHeaderBytes of `out`.
void WriteRawHeader(std::uint8_t* out, std::uint64_t token, std::uint32_t sequence);
// A bundle datagram with a payload of 1..kMaxRawPayloadBytes bytes.
bool ParseRawBundle(std::span<const std::uint8_t> datagram, std::uint64_t& token, std::uint32_t& sequence,
                    std::span<const std::uint8_t>& payload);

// Whether `sequence` comes after `last` (the channel is sequenced: an older bundle is dropped).
inline bool SequenceAfter(std::uint32_t sequence, std::uint32_t last) {
    return static_cast<std::int32_t>(sequence - last) > 0;
}

}  // namespace kestrune::rooms
