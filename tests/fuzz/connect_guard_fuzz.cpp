// libFuzzer target: any datagram from any address through the relay's connect guard. It must give
// a verdict and never crash; a connect it lets through carries the cookie of its address; a
// cookie it hands out opens the way for that address only; the reply framing reads back. A raw
// bundle or token offer reads back to the same bytes and is never also a datagram ENet would take.
#include "rooms/connect_challenge.h"
#include "rooms/datagram_filter.h"
#include "rooms/raw_datagram.h"
#include "rooms/relay/connect_guard.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace kestrune::rooms;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    std::uint32_t host = 0;
    std::uint16_t port = 0;
    std::memcpy(&host, data, 4);
    std::memcpy(&port, data + 4, 2);
    std::uint64_t now = 1000 + (static_cast<std::uint64_t>(data[6]) << 8 | data[7]) * 37;
    std::span<const std::uint8_t> d(data + 8, size - 8);

    ConnectGuard guard({}, 0x0123456789ABCDEFull, 0xFEDCBA9876543210ull);
    std::uint32_t cookie = 0;
    DatagramVerdict v = guard.Screen(d, 1400, 64, host, port, now, cookie);
    if (v == DatagramVerdict::Pass && IsConnectDatagram(d)) {
        std::uint32_t carried = 0;
        if (!ConnectCookie(d, carried)) std::abort();
        if (carried != guard.Cookie(host, port, now) && carried != guard.Cookie(host, port, now - 2000)) std::abort();
    }
    if (v == DatagramVerdict::Challenge) {
        if (!IsCookieRequest(d) || cookie != guard.Cookie(host, port, now)) std::abort();
        std::uint32_t back = 0;
        auto reply = CookieReply(cookie);
        if (!ParseCookieReply(reply, back) || back != cookie) std::abort();
        // Another port of the same address gets a cookie of its own.
        if (guard.Cookie(host, static_cast<std::uint16_t>(port + 1), now) == cookie &&
            guard.Cookie(host, static_cast<std::uint16_t>(port + 2), now) == cookie)
            std::abort();
    }
    std::uint32_t parsed = 0;
    (void)ParseCookieReply(d, parsed);
    std::uint64_t token = 0;
    std::uint32_t sequence = 0;
    std::span<const std::uint8_t> payload;
    if (ParseRawBundle(d, token, sequence, payload)) {
        std::uint8_t header[kRawHeaderBytes];
        WriteRawHeader(header, token, sequence);
        if (std::memcmp(header, d.data(), kRawHeaderBytes) != 0 || payload.size() != d.size() - kRawHeaderBytes)
            std::abort();
        if (CheckDatagram(d, 1400, 64) == DatagramVerdict::Pass) std::abort();
    }
    if (ParseRawOffer(d, token)) {
        auto again = RawOffer(token);
        if (!std::equal(again.begin(), again.end(), d.begin(), d.end())) std::abort();
    }
    return 0;
}
