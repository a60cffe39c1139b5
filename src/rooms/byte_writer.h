// Appends little-endian fixed-width values and length-prefixed strings to a byte buffer.
// The encoding half of the wire protocol; the bounds are enforced by the caller (protocol.cpp).
// Depends on the standard library only.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kestrune::rooms {

class ByteWriter {
public:
    void u8(std::uint8_t v);
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void i32(std::int32_t v);
    void f32(float v);
    void boolean(bool v);
    // A u16 length, then the bytes.
    void string(std::string_view s);
    void bytes(std::span<const std::uint8_t> b);

    std::vector<std::uint8_t> take() { return std::move(buffer_); }

private:
    std::vector<std::uint8_t> buffer_;
};

}  // namespace kestrune::rooms
