// Finds the relay a client with no server named connects to: asks 127.0.0.1:PORT whether a
// Kestrune relay listens there and, when none does, starts one on that port through the embedded
// relay factory (so two copies of the game on one machine meet). Never blocks. The relay it started
// lives as long as the finder. Depends on the room service's probe and embedded_relay.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/embedded_relay.h"

namespace kestrune {

namespace rooms {
class RelayProbe;
}  // namespace rooms

class NetworkRelayFinder {
public:
    enum class Result { Pending, Ready, Failed };

    NetworkRelayFinder();
    ~NetworkRelayFinder();
    NetworkRelayFinder(const NetworkRelayFinder&) = delete;
    NetworkRelayFinder& operator=(const NetworkRelayFinder&) = delete;

    // Starts asking 127.0.0.1:port; `host` makes the relay to start when none answers (may be
    // empty). False (error()) when the probe cannot start.
    bool Start(std::uint16_t port, std::uint32_t probeTimeoutMs, EmbeddedRelayFactory host);
    // Ready: connect to address(). Failed: error() says why (also before any Start).
    Result Poll();
    void Cancel();  // stops asking; a relay already started keeps running

    std::string address() const;
    bool hostsRelay() const;  // this finder started the relay at address()
    const std::string& error() const { return error_; }
    // What the relay has logged since the last call; its thread writes, the caller reads.
    std::vector<std::string> TakeRelayLog();

    struct LogQueue;

private:
    std::unique_ptr<rooms::RelayProbe> probe_;
    EmbeddedRelayFactory host_;
    std::unique_ptr<EmbeddedRelay> runner_;
    std::shared_ptr<LogQueue> log_;
    std::uint16_t port_ = 0;
    Result result_ = Result::Failed;
    std::string error_;
    std::vector<std::string> notes_;  // the finder's own lines, handed out with the relay's
};

}  // namespace kestrune
