// Reads little-endian values and bounded length-prefixed strings from untrusted bytes.
// The first failure sticks: later reads return zero values and the error stays the first one,
// so a decoder can read a whole message and check once. Depends on the standard library only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kestrune::rooms {

enum class DecodeError : std::uint8_t {
    None,
    Empty,          // no bytes at all
    UnknownKind,    // the first byte names no message
    WrongKind,      // decoded as a different message than the first byte says
    Truncated,      // ended inside a value
    TooLong,        // a string, list or the message exceeds its bound
    BadValue,       // a value outside its domain (bool not 0/1, non-finite float, bad character)
    TrailingBytes,  // bytes left after the message
};

const char* decode_error_name(DecodeError e);

// Which bytes a string may hold: identifiers end up in logs and lookups, so they are printable.
enum class Charset : std::uint8_t { Any, Printable };

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int32_t i32();
    float f32();  // finite values only
    bool boolean();
    std::string string(std::size_t max_length, Charset charset, bool allow_empty);
    std::vector<std::uint8_t> bytes(std::size_t max_length);
    // A count for a list, checked against its bound before any element is read.
    std::size_t count(std::size_t max_count);

    void fail(DecodeError e);
    DecodeError error() const { return error_; }
    // The final check: no earlier error and every byte consumed.
    DecodeError finish();

private:
    bool need(std::size_t n);

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    DecodeError error_ = DecodeError::None;
};

}  // namespace kestrune::rooms
