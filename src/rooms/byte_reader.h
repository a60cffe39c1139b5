// Reads little-endian values and bounded length-prefixed strings from untrusted bytes.
// The first failure sticks: later reads return zero values and the error stays the first one,
// so a decoder can read a whole message and check once. Depends on the standard library only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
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

const char* DecodeErrorName(DecodeError e);

// Which bytes a string may hold: identifiers end up in logs and lookups, so they are printable.
enum class Charset : std::uint8_t { Any, Printable };

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    std::int32_t I32();
    float F32();  // finite values only
    bool Boolean();
    std::string String(std::size_t max_length, Charset charset, bool allow_empty);
    // The same checks without a copy: a view into the input, valid while the input is.
    std::string_view StringView(std::size_t max_length, Charset charset, bool allow_empty);
    std::vector<std::uint8_t> Bytes(std::size_t max_length);
    // The same framing without a copy: a view into the input, valid while the input is.
    std::span<const std::uint8_t> View(std::size_t max_length);
    // A count for a list, checked against its bound before any element is read.
    std::size_t Count(std::size_t max_count);

    void Fail(DecodeError e);
    DecodeError Error() const { return error_; }
    std::size_t Position() const { return pos_; }
    // The final check: no earlier error and every byte consumed.
    DecodeError Finish();

private:
    bool Need(std::size_t n);

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    DecodeError error_ = DecodeError::None;
};

}  // namespace kestrune::rooms
