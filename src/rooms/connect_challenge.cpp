// Cookie request and reply framing, and where an ENet connect keeps its user data.
// Depends on connect_challenge.h, protocol_limits.h and ENet's protocol layout.
#include "rooms/connect_challenge.h"

#include "rooms/protocol_limits.h"

#include <enet/enet.h>

#include <cstddef>

namespace kestrune::rooms {

namespace {

// "KSTQ" / "KSTC" read as little-endian words, then the protocol, then zeros (request) or the
// cookie (reply). Neither can be an ENet datagram the relay would take: the check comes first.
constexpr std::uint32_t kRequestMagic = 0x5154534Bu;
constexpr std::uint32_t kReplyMagic = 0x4354534Bu;

void Put32(std::uint8_t* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t Get32(const std::uint8_t* in) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return v;
}

bool Framed(std::span<const std::uint8_t> d, std::uint32_t magic) {
    return d.size() == kCookieRequestBytes && Get32(d.data()) == magic &&
           static_cast<std::uint16_t>(d[4] | (d[5] << 8)) == kProtocolVersion;
}

}  // namespace

std::array<std::uint8_t, kCookieRequestBytes> CookieRequest() {
    std::array<std::uint8_t, kCookieRequestBytes> d{};
    Put32(d.data(), kRequestMagic);
    d[4] = static_cast<std::uint8_t>(kProtocolVersion & 0xFF);
    d[5] = static_cast<std::uint8_t>(kProtocolVersion >> 8);
    return d;
}

bool IsCookieRequest(std::span<const std::uint8_t> d) { return Framed(d, kRequestMagic); }

std::array<std::uint8_t, kCookieReplyBytes> CookieReply(std::uint32_t cookie) {
    std::array<std::uint8_t, kCookieReplyBytes> d{};
    Put32(d.data(), kReplyMagic);
    d[4] = static_cast<std::uint8_t>(kProtocolVersion & 0xFF);
    d[5] = static_cast<std::uint8_t>(kProtocolVersion >> 8);
    Put32(d.data() + 8, cookie);
    return d;
}

bool ParseCookieReply(std::span<const std::uint8_t> d, std::uint32_t& cookie) {
    if (!Framed(d, kReplyMagic)) return false;
    cookie = Get32(d.data() + 8);
    return true;
}

bool ConnectCookie(std::span<const std::uint8_t> d, std::uint32_t& cookie) {
    if (d.size() < 2) return false;
    std::uint16_t peer_field = static_cast<std::uint16_t>((d[0] << 8) | d[1]);
    std::size_t header = (peer_field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    std::size_t at = header + offsetof(ENetProtocolConnect, data);
    if (d.size() < at + 4) return false;
    // ENet writes it in network order.
    cookie = (static_cast<std::uint32_t>(d[at]) << 24) | (static_cast<std::uint32_t>(d[at + 1]) << 16) |
             (static_cast<std::uint32_t>(d[at + 2]) << 8) | d[at + 3];
    return true;
}

}  // namespace kestrune::rooms
