// The relay a game with no server named starts on 127.0.0.1 when none answers there, so two copies
// on one machine meet. The engine knows only this interface: an executable that can host a relay
// puts a factory into NetworkSettings, so the engine layer never links the relay server.
// Depends on the standard library only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kestrune {

class EmbeddedRelay {
public:
    using LogLine = std::function<void(const std::string&)>;

    virtual ~EmbeddedRelay() = default;
    // Starts listening on 127.0.0.1:port on a thread of its own; `log` may be called from that
    // thread. False with Error() when the port cannot be taken.
    virtual bool Start(std::uint16_t port, LogLine log) = 0;
    virtual bool Running() const = 0;
    virtual std::uint16_t Port() const = 0;
    virtual std::string Error() const = 0;
    virtual void Stop() = 0;
};

using EmbeddedRelayFactory = std::function<std::unique_ptr<EmbeddedRelay>()>;

}  // namespace kestrune
