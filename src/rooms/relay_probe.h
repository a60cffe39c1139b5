// Asks "is a Kestrune relay listening at HOST:PORT?" without entering the service: connects,
// sends a probe, waits for the reply. RelayProbe never blocks; relay_listening() is the blocking
// form for start-up decisions (embed a relay, or use the one already there).
// Depends on transport.h.
#pragma once

#include "rooms/transport.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kestrune::rooms {

enum class ProbeResult : std::uint8_t { Pending, Relay, NoRelay };

class RelayProbe {
public:
    RelayProbe() = default;
    ~RelayProbe();
    RelayProbe(const RelayProbe&) = delete;
    RelayProbe& operator=(const RelayProbe&) = delete;

    // False when the address cannot be read (error()).
    bool start(const std::string& address, std::uint32_t timeout_ms);
    ProbeResult poll();
    const std::string& error() const { return error_; }

private:
    void finish(ProbeResult result);

    std::unique_ptr<ClientTransport> transport_;
    ProbeResult result_ = ProbeResult::NoRelay;
    std::uint64_t deadline_ms_ = 0;
    std::string error_;
};

bool relay_listening(const std::string& address, std::uint32_t timeout_ms = 1000);

}  // namespace kestrune::rooms
