// The state record's encoding: a type tag per value, then the value little-endian (floats as
// their IEEE-754 bits). Depends on network_state_stream.h.
#include "platform/network_state_stream.h"

#include <cmath>
#include <cstring>

namespace kestrune {

namespace {

// Packs typed values into a bounded byte record and unpacks them in the same order, checking each
// tag on the way. A stream is made for one direction, and its Write or Read calls pass through
// Begin, which handles the tag and the space before the payload moves. The first failure sticks:
// Begin then refuses everything, so a caller can run a whole sequence before looking at the
// outcome. Reader and writer must agree on order and types, as nothing is skipped or converted.
const char* TagName(std::uint8_t tag) {
    switch (tag) {
        case 1: return "float";
        case 2: return "int";
        case 3: return "bool";
        case 4: return "Vector3";
        case 5: return "Quaternion";
    }
    return "unknown value";
}

}  // namespace

StateStream StateStream::ForWriting() { return StateStream(true); }

// Copies the record, so the caller's buffer may go away afterwards. One that is too long yields a
// stream already failed, whose reads all return false.
StateStream StateStream::ForReading(std::span<const std::uint8_t> record) {
    StateStream s(false);
    s.bytes_.assign(record.begin(), record.end());
    if (s.bytes_.size() > kMaxBytes) s.Fail("record of " + std::to_string(s.bytes_.size()) + " bytes is too long");
    return s;
}

bool StateStream::Fail(std::string why) {
    // Keeps the first reason, since later failures are usually consequences of it.
    if (!failed_) error_ = std::move(why);
    failed_ = true;
    return false;
}

bool StateStream::Begin(Tag tag, std::size_t payload) {
    if (failed_) return false;
    if (writing_) {
        // Counts the tag byte with the payload, a Vector3 needing 1 + 12 = 13 bytes, so a value
        // that does not fit leaves no partial bytes behind.
        if (bytes_.size() + 1 + payload > kMaxBytes)
            return Fail("record longer than " + std::to_string(kMaxBytes) + " bytes");
        bytes_.push_back(static_cast<std::uint8_t>(tag));
        return true;
    }
    if (cursor_ >= bytes_.size())
        return Fail(std::string("record ends where a ") + TagName(std::uint8_t(tag)) + " was expected");
    std::uint8_t found = bytes_[cursor_];
    if (found != static_cast<std::uint8_t>(tag))
        return Fail(std::string("a ") + TagName(found) + " where a " + TagName(std::uint8_t(tag)) + " was expected");
    // The check above ensures cursor_ is below the size, so this unsigned subtraction cannot wrap.
    // The Take calls rely on it and do no bounds checks themselves.
    if (bytes_.size() - cursor_ - 1 < payload) return Fail(std::string("record ends inside a ") + TagName(found));
    ++cursor_;
    return true;
}

// Shifting gives the same byte order on any machine: 1.0f has the bits 0x3F800000 and goes out as
// 00 00 80 3F.
void StateStream::PutFloat(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) bytes_.push_back(std::uint8_t(bits >> (8 * i)));
}

float StateStream::TakeFloat() {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= std::uint32_t(bytes_[cursor_ + size_t(i)]) << (8 * i);
    cursor_ += 4;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void StateStream::Write(float value) {
    // Tested before Begin, so a rejected value adds no tag, yet it still fails the whole stream.
    if (!std::isfinite(value)) {
        Fail("a float that is not finite");
        return;
    }
    if (Begin(Tag::Float, 4)) PutFloat(value);
}

void StateStream::Write(int value) {
    if (!Begin(Tag::Int, 4)) return;
    auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes_.push_back(std::uint8_t(bits >> (8 * i)));
}

void StateStream::Write(bool value) {
    if (Begin(Tag::Bool, 1)) bytes_.push_back(value ? 1 : 0);
}

void StateStream::Write(Vector3 value) {
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z)) {
        Fail("a Vector3 that is not finite");
        return;
    }
    if (!Begin(Tag::Vector3, 12)) return;
    PutFloat(value.x);
    PutFloat(value.y);
    PutFloat(value.z);
}

void StateStream::Write(Quaternion value) {
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z) || !std::isfinite(value.w)) {
        Fail("a Quaternion that is not finite");
        return;
    }
    if (!Begin(Tag::Quaternion, 16)) return;
    PutFloat(value.x);
    PutFloat(value.y);
    PutFloat(value.z);
    PutFloat(value.w);
}

bool StateStream::Read(float& value) {
    if (writing_) return Fail("Read on a writing stream");
    if (!Begin(Tag::Float, 4)) return false;
    // Decoded into a local first, so the caller's variable keeps its old value when the read
    // fails.
    float v = TakeFloat();
    if (!std::isfinite(v)) return Fail("a float that is not finite");
    value = v;
    return true;
}

bool StateStream::Read(int& value) {
    if (writing_) return Fail("Read on a writing stream");
    if (!Begin(Tag::Int, 4)) return false;
    std::uint32_t bits = 0;
    // The bytes 02 01 00 00 give 2 + 256 = 258, and four FF bytes give -1.
    for (int i = 0; i < 4; ++i) bits |= std::uint32_t(bytes_[cursor_ + size_t(i)]) << (8 * i);
    cursor_ += 4;
    value = static_cast<int>(bits);
    return true;
}

bool StateStream::Read(bool& value) {
    if (writing_) return Fail("Read on a writing stream");
    if (!Begin(Tag::Bool, 1)) return false;
    std::uint8_t b = bytes_[cursor_++];
    // Accepts one encoding per value, so a stray byte such as 2 is an error, not true.
    if (b > 1) return Fail("a bool that is neither 0 nor 1");
    value = b == 1;
    return true;
}

bool StateStream::Read(Vector3& value) {
    if (writing_) return Fail("Read on a writing stream");
    if (!Begin(Tag::Vector3, 12)) return false;
    Vector3 v;
    v.x = TakeFloat();
    v.y = TakeFloat();
    v.z = TakeFloat();
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return Fail("a Vector3 that is not finite");
    value = v;
    return true;
}

bool StateStream::Read(Quaternion& value) {
    if (writing_) return Fail("Read on a writing stream");
    if (!Begin(Tag::Quaternion, 16)) return false;
    Quaternion q;
    q.x = TakeFloat();
    q.y = TakeFloat();
    q.z = TakeFloat();
    q.w = TakeFloat();
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return Fail("a Quaternion that is not finite");
    // Only a rotation may reach a transform: a zero or huge quaternion would spread NaNs.
    float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Comparing the squared length avoids a square root. A length of 1.004 gives about 1.008 and
    // passes, 1.006 gives about 1.012 and fails. Components large enough to overflow to infinity
    // fail too.
    if (std::fabs(lengthSquared - 1.0f) > 0.01f) return Fail("a Quaternion that is not a rotation");
    value = q;
    return true;
}

}  // namespace kestrune
