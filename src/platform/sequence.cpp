// Resuming timed sequences.
#include "platform/sequence.h"

#include <cstdio>
#include <exception>

namespace kestrune {

// Frame times are floats: sixty of 1/60 s must count as one second.
constexpr double kWaitEpsilon = 1e-6;

void Sequence::promise_type::unhandled_exception() {
    // Game code does not throw; a throw here is a bug we want to see at once.
    std::fputs("kestrune: exception escaped a timed sequence\n", stderr);
    std::terminate();
}

void Sequence::Begin() {
    if (!handle_) return;
    promise_type& p = handle_.promise();
    p.current = handle_;
    p.wait = Wait::None;
    handle_.resume();
}

void Sequence::ResumeCurrent() {
    promise_type& p = handle_.promise();
    Handle h = p.current;
    p.wait = Wait::None;
    h.resume();
}

void Sequence::Advance(float scaledDelta, float unscaledDelta) {
    if (Done()) return;
    promise_type& p = handle_.promise();
    switch (p.wait) {
        case Wait::None:
        case Wait::Frame: ResumeCurrent(); break;
        case Wait::Seconds:
            p.remaining -= scaledDelta;
            if (p.remaining <= kWaitEpsilon) ResumeCurrent();
            break;
        case Wait::RealSeconds:
            p.remaining -= unscaledDelta;
            if (p.remaining <= kWaitEpsilon) ResumeCurrent();
            break;
    }
}

}  // namespace kestrune
