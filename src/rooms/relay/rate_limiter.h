// A token bucket: `rate` tokens a second up to `burst`; Take() fails once the bucket is dry.
// The room core keeps two per client (messages and bytes). Time comes from the caller.
// Depends on the standard library only.
#pragma once

#include <cstdint>

namespace kestrune::rooms {

class RateLimiter {
public:
    RateLimiter() = default;
    RateLimiter(double rate_per_second, double burst, std::uint64_t now_ms);

    // Refills for the time since the last call, then takes `amount` if that many are there.
    bool Take(double amount, std::uint64_t now_ms);
    // Whether the bucket would be full by now: such a limiter holds nothing worth keeping.
    bool IsFull(std::uint64_t now_ms) const;

private:
    double rate_ = 0;
    double burst_ = 0;
    double tokens_ = 0;
    std::uint64_t last_ms_ = 0;
};

}  // namespace kestrune::rooms
