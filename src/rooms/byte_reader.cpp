// Bounds-checked little-endian decoding of the protocol's primitive values.
// Depends on byte_reader.h.
#include "rooms/byte_reader.h"

#include <bit>
#include <cmath>

namespace kestrune::rooms {

// Reads check the remaining length through Need before touching the input and report trouble
// through Fail. Wider values rest on smaller ones: I32 and F32 go through U32, and the
// length-prefixed reads start with U16, so one failure makes Need refuse whatever follows. A
// decoder reads its fields in order and ends with Finish, whose result covers the whole message.
const char* DecodeErrorName(DecodeError e) {
    switch (e) {
        case DecodeError::None: return "none";
        case DecodeError::Empty: return "empty message";
        case DecodeError::UnknownKind: return "unknown message kind";
        case DecodeError::WrongKind: return "wrong message kind";
        case DecodeError::Truncated: return "truncated message";
        case DecodeError::TooLong: return "value over its bound";
        case DecodeError::BadValue: return "value out of range";
        case DecodeError::TrailingBytes: return "trailing bytes";
    }
    return "unknown decode error";
}

void ByteReader::Fail(DecodeError e) {
    if (error_ == DecodeError::None) error_ = e;
}

bool ByteReader::Need(std::size_t n) {
    if (error_ != DecodeError::None) return false;
    // pos_ never passes the end, so the subtraction cannot wrap, while pos_ + n could for a huge
    // n. At position 8 of 10 bytes, asking for 4 fails because only 2 are left.
    if (data_.size() - pos_ < n) {
        Fail(DecodeError::Truncated);
        return false;
    }
    return true;
}

std::uint8_t ByteReader::U8() {
    if (!Need(1)) return 0;
    return data_[pos_++];
}

std::uint16_t ByteReader::U16() {
    if (!Need(2)) return 0;
    std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t ByteReader::U32() {
    if (!Need(4)) return 0;
    std::uint32_t v = 0;
    // Widened before the shift, since a byte promoted to int could overflow its sign bit at 24.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
}

std::int32_t ByteReader::I32() { return static_cast<std::int32_t>(U32()); }

float ByteReader::F32() {
    float v = std::bit_cast<float>(U32());
    // After an earlier failure U32 gives 0, which is a finite 0.0f, so this check adds nothing
    // then.
    if (!std::isfinite(v)) {
        Fail(DecodeError::BadValue);
        return 0.0f;
    }
    return v;
}

bool ByteReader::Boolean() {
    std::uint8_t v = U8();
    if (v > 1) Fail(DecodeError::BadValue);
    return v == 1;
}

std::string ByteReader::String(std::size_t max_length, Charset charset, bool allow_empty) {
    return std::string(StringView(max_length, charset, allow_empty));
}

std::string_view ByteReader::StringView(std::size_t max_length, Charset charset, bool allow_empty) {
    std::uint16_t length = U16();
    if (error_ != DecodeError::None) return {};
    // The bound is tested before the remaining bytes, so a length of 300 against a bound of 64
    // reports TooLong even when the input is also cut short.
    if (length > max_length) {
        Fail(DecodeError::TooLong);
        return {};
    }
    if (length == 0 && !allow_empty) {
        Fail(DecodeError::BadValue);
        return {};
    }
    if (!Need(length)) return {};
    std::string_view s(reinterpret_cast<const char*>(data_.data() + pos_), length);
    pos_ += length;
    if (charset == Charset::Printable) {
        for (unsigned char c : s) {
            if (c < 0x20 || c > 0x7E) {
                Fail(DecodeError::BadValue);
                return {};
            }
        }
    }
    return s;
}

std::vector<std::uint8_t> ByteReader::Bytes(std::size_t max_length) {
    std::uint16_t length = U16();
    if (error_ != DecodeError::None) return {};
    if (length > max_length) {
        Fail(DecodeError::TooLong);
        return {};
    }
    if (!Need(length)) return {};
    // A copy, so the result may outlive the input. A zero length is accepted here and gives an
    // empty vector, as a failure does; only Error() tells them apart.
    std::vector<std::uint8_t> b(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                data_.begin() + static_cast<std::ptrdiff_t>(pos_ + length));
    pos_ += length;
    return b;
}

std::span<const std::uint8_t> ByteReader::View(std::size_t max_length) {
    std::uint16_t length = U16();
    if (error_ != DecodeError::None) return {};
    if (length > max_length) {
        Fail(DecodeError::TooLong);
        return {};
    }
    if (!Need(length)) return {};
    std::span<const std::uint8_t> v = data_.subspan(pos_, length);
    pos_ += length;
    return v;
}

std::size_t ByteReader::Count(std::size_t max_count) {
    std::uint8_t n = U8();
    // The count is one byte, so a bound of 255 or more never rejects. Failing returns 0, which
    // keeps a caller's element loop from running.
    if (n > max_count) {
        Fail(DecodeError::TooLong);
        return 0;
    }
    return n;
}

DecodeError ByteReader::Finish() {
    if (error_ == DecodeError::None && pos_ != data_.size()) Fail(DecodeError::TrailingBytes);
    return error_;
}

}  // namespace kestrune::rooms
