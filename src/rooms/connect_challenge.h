// The relay's stateless connect challenge, as both ends see it on the wire. Before its ENet
// connect, a client asks for a cookie with a small datagram of its own from the same socket; the
// relay answers with a cookie bound to that address and port and to the time, keeping nothing;
// the client puts the cookie in its ENet connect (the connect's user data), and the relay lets
// only connects with a fresh cookie of theirs through to ENet. So a flood from forged addresses
// never gets a peer slot. The request is as long as the answer: nothing to amplify.
// Depends on the standard library only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrune::rooms {

inline constexpr std::size_t kCookieRequestBytes = 12;
inline constexpr std::size_t kCookieReplyBytes = 12;

std::array<std::uint8_t, kCookieRequestBytes> CookieRequest();
bool IsCookieRequest(std::span<const std::uint8_t> datagram);

std::array<std::uint8_t, kCookieReplyBytes> CookieReply(std::uint32_t cookie);
// False for anything that is not a cookie reply.
bool ParseCookieReply(std::span<const std::uint8_t> datagram, std::uint32_t& cookie);

// The cookie an ENet connect carries (its user data, as ENet puts it on the wire); false when the
// datagram is too short to hold one. The datagram must be a connect (IsConnectDatagram).
bool ConnectCookie(std::span<const std::uint8_t> datagram, std::uint32_t& cookie);

}  // namespace kestrune::rooms
