// Asks "is a Kestrune relay listening at HOST:PORT?" without entering the service: connects,
// sends a probe, waits for the reply. RelayProbe never blocks; RelayListening() is the blocking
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

    // False when the address cannot be read (Error()).
    bool Start(const std::string& address, std::uint32_t timeout_ms);
    ProbeResult Poll();
    const std::string& Error() const { return error_; }

private:
    void Finish(ProbeResult result);

    std::unique_ptr<ClientTransport> transport_;
    ProbeResult result_ = ProbeResult::NoRelay;
    std::uint64_t deadline_ms_ = 0;
    std::string error_;
};

bool RelayListening(const std::string& address, std::uint32_t timeout_ms = 1000);

}  // namespace kestrune::rooms
