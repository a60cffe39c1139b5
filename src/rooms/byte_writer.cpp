// Little-endian encoding of the protocol's primitive values.
// Depends on byte_writer.h.
#include "rooms/byte_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kestrune::rooms {

// Appends at the end, so the order of calls is the order on the wire.
void ByteWriter::U8(std::uint8_t v) { buffer_.push_back(v); }

// Low byte first: 0x1234 is appended as 0x34, 0x12.
void ByteWriter::U16(std::uint16_t v) {
    buffer_.push_back(static_cast<std::uint8_t>(v & 0xFF));
    buffer_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::U32(std::uint32_t v) {
    // Each pass keeps the low byte of what is left: 0x11223344 becomes 44 33 22 11.
    for (int shift = 0; shift < 32; shift += 8) buffer_.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The conversion keeps the two's complement bits, so -1 is written as FF FF FF FF.
void ByteWriter::I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }

// Copies the bit pattern, not the number: 1.0f is 0x3F800000 and goes out as 00 00 80 3F.
void ByteWriter::F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }

void ByteWriter::Boolean(bool v) { U8(v ? 1 : 0); }

// Over-long input is cut so the length field always frames what follows.
void ByteWriter::String(std::string_view s) {
    std::size_t n = std::min<std::size_t>(s.size(), 0xFFFF);
    U16(static_cast<std::uint16_t>(n));
    buffer_.insert(buffer_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}

void ByteWriter::Bytes(std::span<const std::uint8_t> b) {
    // Cut like String: of 70000 bytes the first 65535 are written, and the caller is not told.
    std::size_t n = std::min<std::size_t>(b.size(), 0xFFFF);
    U16(static_cast<std::uint16_t>(n));
    buffer_.insert(buffer_.end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace kestrune::rooms
