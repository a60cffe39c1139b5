// An in-memory network for tests: one listening server end and any number of client ends, with a
// settable one-way delay, jitter and loss of state-channel messages, on a clock the test advances.
// Reliable messages keep their order; state messages are sequenced (an older one never follows a
// newer one). Single-threaded. Depends on transport.h.
#pragma once

#include "rooms/transport.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kestrune::rooms {

struct MemoryNetwork {
    std::uint32_t one_way_delay_ms = 0;
    std::uint32_t jitter_ms = 0;  // extra delay per message, uniform in 0..jitter_ms
    double state_loss = 0.0;      // share of state-channel messages lost, 0..1
    std::uint32_t seed = 1;       // the jitter and loss draws are reproducible from it
};

class MemoryHub {
public:
    explicit MemoryHub(MemoryNetwork network = {});
    ~MemoryHub();
    MemoryHub(const MemoryHub&) = delete;
    MemoryHub& operator=(const MemoryHub&) = delete;

    // Applies to messages sent from now on.
    void SetNetwork(const MemoryNetwork& network);
    std::uint64_t NowMs() const;
    void Advance(std::uint64_t ms);

    // The server end; null while another one is listening.
    std::unique_ptr<ServerTransport> Listen();
    // A client end that starts connecting at once. `address` is what the server sees (without
    // a port), so tests can put several clients behind one address.
    std::unique_ptr<ClientTransport> Connect(const std::string& address = "127.0.0.1");

    // Messages and control packets not delivered yet.
    std::size_t InFlight() const;

    struct State;

private:
    // Shared with the transports, so either may outlive the hub object.
    std::shared_ptr<State> state_;
};

}  // namespace kestrune::rooms
