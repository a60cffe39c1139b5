// Token-bucket rate limiting over the caller's millisecond clock.
// Depends on rate_limiter.h.
#include "rooms/relay/rate_limiter.h"

#include <algorithm>

namespace kestrune::rooms {

// The bucket starts full and refills without a timer: Take and IsFull both work out the tokens
// earned since last_ms_, but only Take stores the result.
RateLimiter::RateLimiter(double rate_per_second, double burst, std::uint64_t now_ms)
    : rate_(rate_per_second), burst_(burst), tokens_(burst), last_ms_(now_ms) {}

bool RateLimiter::Take(double amount, std::uint64_t now_ms) {
    if (now_ms > last_ms_) {
        // At 10 tokens a second, 250 ms adds 2.5. A clock reading that is not later adds nothing.
        tokens_ = std::min(burst_, tokens_ + rate_ * static_cast<double>(now_ms - last_ms_) / 1000.0);
        last_ms_ = now_ms;
    }
    if (tokens_ < amount) return false;
    tokens_ -= amount;
    return true;
}

}  // namespace kestrune::rooms

namespace kestrune::rooms {

bool RateLimiter::IsFull(std::uint64_t now_ms) const {
    double elapsed = now_ms > last_ms_ ? static_cast<double>(now_ms - last_ms_) / 1000.0 : 0.0;
    return tokens_ + rate_ * elapsed >= burst_;
}

}  // namespace kestrune::rooms
