// Framing of the raw bundle datagrams and the token offer. Depends on raw_datagram.h.
#include "rooms/raw_datagram.h"

namespace kestrune::rooms {

namespace {

// "KSTT" / "KSTB" read as little-endian words, like the cookie datagrams' "KSTQ" / "KSTC".
constexpr std::uint32_t kOfferMagic = 0x5454534Bu;
constexpr std::uint32_t kBundleMagic = 0x4254534Bu;

// Stores the low `bytes` bytes of v, least significant first, whatever the host's byte order:
// kBundleMagic goes out as 4B 53 54 42, the text "KSTB".
void Put(std::uint8_t* out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t Get(const std::uint8_t* in, int bytes) {
    std::uint64_t v = 0;
    // Each byte is widened before the shift, since shifting a promoted int by 32 or more is
    // undefined and tokens need shifts up to 56.
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return v;
}

}  // namespace

std::array<std::uint8_t, kRawOfferBytes> RawOffer(std::uint64_t token) {
    std::array<std::uint8_t, kRawOfferBytes> d{};
    Put(d.data(), kOfferMagic, 4);
    Put(d.data() + 4, token, 8);
    return d;
}

bool ParseRawOffer(std::span<const std::uint8_t> d, std::uint64_t& token) {
    // The exact size is tested first, so the reads stay inside the datagram; on false `token` is
    // left untouched.
    if (d.size() != kRawOfferBytes || Get(d.data(), 4) != kOfferMagic) return false;
    token = Get(d.data() + 4, 8);
    return true;
}

void WriteRawHeader(std::uint8_t* out, std::uint64_t token, std::uint32_t sequence) {
    Put(out, kBundleMagic, 4);
    Put(out + 4, token, 8);
    Put(out + 12, sequence, 4);
}

bool ParseRawBundle(std::span<const std::uint8_t> d, std::uint64_t& token, std::uint32_t& sequence,
                    std::span<const std::uint8_t>& payload) {
    // Accepts 17 to 1216 bytes: a bare 16-byte header carries no bundle and is refused.
    if (d.size() <= kRawHeaderBytes || d.size() > kRawHeaderBytes + kMaxRawPayloadBytes ||
        Get(d.data(), 4) != kBundleMagic)
        return false;
    token = Get(d.data() + 4, 8);
    sequence = static_cast<std::uint32_t>(Get(d.data() + 12, 4));
    // A view into the datagram, not a copy, so it is valid only while the receive buffer keeps
    // these bytes.
    payload = d.subspan(kRawHeaderBytes);
    return true;
}

}  // namespace kestrune::rooms
