// One state record of a network object: the owner's observed components write floats, ints,
// bools, vectors and rotations into it in order, the copies' components read them back in the
// same order. Every value carries a one-byte type tag, so a record that is short, too long or of
// another layout fails cleanly instead of being misread. Depends on math.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/math.h"

namespace kestrune {

class StateStream {
public:
    static constexpr std::size_t kMaxBytes = 256;  // what the service carries in one record

    static StateStream ForWriting();
    static StateStream ForReading(std::span<const std::uint8_t> record);

    bool isWriting() const { return writing_; }
    bool isReading() const { return !writing_; }

    // Writing past kMaxBytes fails the stream (nothing of the record is sent then).
    void Write(float value);
    void Write(int value);
    void Write(bool value);
    void Write(Vector3 value);
    void Write(Quaternion value);

    // False, with the target left unchanged, when the next value is missing, of another type,
    // not finite, or (for a rotation) not of unit length; the stream stays failed from then on.
    bool Read(float& value);
    bool Read(int& value);
    bool Read(bool& value);
    bool Read(Vector3& value);
    bool Read(Quaternion& value);

    // Writes or reads by the stream's direction, so one OnSerializeView body serves both.
    template <class T>
    bool Serialize(T& value) {
        if (writing_) {
            Write(value);
            return !failed_;
        }
        return Read(value);
    }

    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }  // the first failure
    bool AtEnd() const { return cursor_ >= bytes_.size(); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    enum class Tag : std::uint8_t { Float = 1, Int = 2, Bool = 3, Vector3 = 4, Quaternion = 5 };

    explicit StateStream(bool writing) : writing_(writing) {}
    bool Begin(Tag tag, std::size_t payload);  // writing: room for it; reading: tag and payload there
    void PutFloat(float value);
    float TakeFloat();
    bool Fail(std::string why);

    std::vector<std::uint8_t> bytes_;
    std::size_t cursor_ = 0;
    bool writing_;
    bool failed_ = false;
    std::string error_;
};

// A component whose state travels in its network object's state stream: listed in the object's
// NetworkView `observed` list, called at the state-stream rate on the owner (writing) and for each
// record that arrives on the other clients (reading).
class NetworkObserved {
public:
    virtual ~NetworkObserved() = default;
    virtual void OnSerializeView(StateStream& stream, bool isWriting) = 0;
};

}  // namespace kestrune
