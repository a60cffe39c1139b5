// The two faces of a transport: the server end (many connections) and the client end (one).
// Implemented over ENet (enet_server_transport, enet_client_transport) and in memory
// (memory_hub) so the relay server and the client run unchanged over either.
// Depends on the standard library only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kestrune::rooms {

using ConnectionId = std::uint32_t;

enum class TransportEventKind : std::uint8_t { Connected, Received, Disconnected };

struct TransportEvent {
    TransportEventKind kind = TransportEventKind::Received;
    ConnectionId connection = 0;  // server end only
    std::uint8_t channel = 0;
    std::vector<std::uint8_t> bytes;
    std::string address;     // Connected, server end: the peer's address without the port
    std::uint32_t code = 0;  // Disconnected: the code the other end gave (0: none, or a timeout)
};

// Bytes moved by a transport, for status lines and benchmarks.
struct TrafficCounters {
    std::uint64_t bytes_sent = 0;
    std::uint64_t bytes_received = 0;
    std::uint64_t datagrams_sent = 0;  // ENet only: UDP datagrams, acknowledgements included
    std::uint64_t datagrams_received = 0;
    std::uint64_t datagrams_filtered = 0;  // dropped before the protocol stack saw them
    std::uint64_t service_failures = 0;    // failed service calls, survived
    std::uint64_t connects_limited = 0;    // connects over their address's allowance, dropped
    std::uint64_t half_open_reset = 0;     // connects never completed, their slots taken back
    std::uint64_t service_rounds = 0;      // ENet only: service calls that found traffic
    std::uint64_t raw_received = 0;        // bundles that came outside ENet
    std::uint64_t raw_sent = 0;
    std::uint64_t raw_dropped = 0;  // raw-shaped with a token or address of no connection, or unsent
};

class ServerTransport {
public:
    virtual ~ServerTransport() = default;
    // Waits up to `wait_ms` for the first event, then appends every event ready.
    virtual void Service(int wait_ms, std::vector<TransportEvent>& out) = 0;
    virtual void Send(ConnectionId connection, std::uint8_t channel, std::span<const std::uint8_t> bytes) = 0;
    // Ends a connection after what was queued for it, telling the other end `code`.
    virtual void Disconnect(ConnectionId connection, std::uint32_t code) = 0;
    // Pushes queued messages out now.
    virtual void Flush() = 0;
    // Takes back the events of a Service call once they are handled (and clears `done`), so their
    // buffers can carry the next ones.
    virtual void Recycle(std::vector<TransportEvent>& done) { done.clear(); }
    virtual std::uint64_t NowMs() const = 0;
    virtual TrafficCounters Traffic() const = 0;
};

class ClientTransport {
public:
    virtual ~ClientTransport() = default;
    // Never blocks.
    virtual void Service(std::vector<TransportEvent>& out) = 0;
    virtual void Send(std::uint8_t channel, std::span<const std::uint8_t> bytes) = 0;
    // Ends the connection at once; no event follows.
    virtual void Disconnect(std::uint32_t code) = 0;
    virtual void Flush() = 0;
    virtual std::uint64_t NowMs() const = 0;
    // An OS handle that becomes readable when data arrives (-1 when there is none).
    virtual int WaitHandle() const = 0;
};

}  // namespace kestrune::rooms
