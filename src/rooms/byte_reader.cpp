// Bounds-checked little-endian decoding of the protocol's primitive values.
// Depends on byte_reader.h.
#include "rooms/byte_reader.h"

#include <bit>
#include <cmath>

namespace kestrune::rooms {

const char* decode_error_name(DecodeError e) {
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

void ByteReader::fail(DecodeError e) {
    if (error_ == DecodeError::None) error_ = e;
}

bool ByteReader::need(std::size_t n) {
    if (error_ != DecodeError::None) return false;
    if (data_.size() - pos_ < n) {
        fail(DecodeError::Truncated);
        return false;
    }
    return true;
}

std::uint8_t ByteReader::u8() {
    if (!need(1)) return 0;
    return data_[pos_++];
}

std::uint16_t ByteReader::u16() {
    if (!need(2)) return 0;
    std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t ByteReader::u32() {
    if (!need(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
}

std::int32_t ByteReader::i32() { return static_cast<std::int32_t>(u32()); }

float ByteReader::f32() {
    float v = std::bit_cast<float>(u32());
    if (!std::isfinite(v)) {
        fail(DecodeError::BadValue);
        return 0.0f;
    }
    return v;
}

bool ByteReader::boolean() {
    std::uint8_t v = u8();
    if (v > 1) fail(DecodeError::BadValue);
    return v == 1;
}

std::string ByteReader::string(std::size_t max_length, Charset charset, bool allow_empty) {
    std::uint16_t length = u16();
    if (error_ != DecodeError::None) return {};
    if (length > max_length) {
        fail(DecodeError::TooLong);
        return {};
    }
    if (length == 0 && !allow_empty) {
        fail(DecodeError::BadValue);
        return {};
    }
    if (!need(length)) return {};
    std::string s(reinterpret_cast<const char*>(data_.data() + pos_), length);
    pos_ += length;
    if (charset == Charset::Printable) {
        for (unsigned char c : s) {
            if (c < 0x20 || c > 0x7E) {
                fail(DecodeError::BadValue);
                return {};
            }
        }
    }
    return s;
}

std::vector<std::uint8_t> ByteReader::bytes(std::size_t max_length) {
    std::uint16_t length = u16();
    if (error_ != DecodeError::None) return {};
    if (length > max_length) {
        fail(DecodeError::TooLong);
        return {};
    }
    if (!need(length)) return {};
    std::vector<std::uint8_t> b(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                data_.begin() + static_cast<std::ptrdiff_t>(pos_ + length));
    pos_ += length;
    return b;
}

std::size_t ByteReader::count(std::size_t max_count) {
    std::uint8_t n = u8();
    if (n > max_count) {
        fail(DecodeError::TooLong);
        return 0;
    }
    return n;
}

DecodeError ByteReader::finish() {
    if (error_ == DecodeError::None && pos_ != data_.size()) fail(DecodeError::TrailingBytes);
    return error_;
}

}  // namespace kestrune::rooms
