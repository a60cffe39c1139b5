// The client's ENet end: one host with one peer to the relay, serviced without ever waiting.
// Same channels, limits and datagram filter as the server end. Depends on transport.h,
// enet_support.h, disconnect_cause.h.
#pragma once

#include "rooms/disconnect_cause.h"
#include "rooms/enet_support.h"
#include "rooms/transport.h"

#include <enet/enet.h>

#include <cstdint>
#include <memory>
#include <string>

namespace kestrune::rooms {

class EnetClientTransport final : public ClientTransport {
public:
    // Starts connecting to "HOST[:PORT]". Null with `error` and `cause` set when the address
    // cannot be read or no socket can be made.
    static std::unique_ptr<EnetClientTransport> Open(const std::string& server, std::uint16_t default_port,
                                                     std::string& error, DisconnectCause& cause);
    ~EnetClientTransport() override;

    void Service(std::vector<TransportEvent>& out) override;
    void Send(std::uint8_t channel, std::span<const std::uint8_t> bytes) override;
    void Disconnect(std::uint32_t code) override;
    void Flush() override;
    std::uint64_t NowMs() const override { return SteadyNowMs(); }
    int WaitHandle() const override { return static_cast<int>(host_->socket); }

    std::uint64_t ServiceFailures() const { return failures_; }

private:
    EnetClientTransport(ENetHost* host, ENetPeer* peer) : host_(host), peer_(peer) {}

    ENetHost* host_;
    ENetPeer* peer_;  // null once disconnected
    DatagramFilterCounts filter_;
    std::uint64_t failures_ = 0;
};

}  // namespace kestrune::rooms
