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
    void U8(std::uint8_t v);
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void I32(std::int32_t v);
    void F32(float v);
    void Boolean(bool v);
    // A u16 length, then the bytes.
    void String(std::string_view s);
    void Bytes(std::span<const std::uint8_t> b);

    std::vector<std::uint8_t> Take() { return std::move(buffer_); }
    // For writers reused across messages: the bytes so far, and a restart that keeps the capacity.
    std::span<const std::uint8_t> Written() const { return buffer_; }
    std::size_t Size() const { return buffer_.size(); }
    void Reset() { buffer_.clear(); }

private:
    std::vector<std::uint8_t> buffer_;
};

}  // namespace kestrune::rooms
