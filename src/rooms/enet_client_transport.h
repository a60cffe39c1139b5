// The client's ENet end: one host with one peer to the relay, serviced without ever waiting.
// Same channels, limits and datagram filter as the server end. It asks the relay for a connect
// cookie first (connect_challenge.h) and connects with it once it is there, asking again every
// 250 ms until then, and for a new one when the connect is not answered while the cookie is
// fresh; the caller's connect timeout covers a relay that never answers. Depends on transport.h,
// enet_support.h, disconnect_cause.h.
#pragma once

#include "rooms/disconnect_cause.h"
#include "rooms/enet_support.h"
#include "rooms/transport.h"

#include <enet/enet.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrune::rooms {

class EnetClientTransport final : public ClientTransport {
public:
    // A relay whose raw bundles stop for this long is lost (see WatchRaw).
    static constexpr std::uint64_t kRawSilentMs = 6000;
    // Starts connecting to "HOST[:PORT]". Null with `error` and `cause` set when the address
    // cannot be read or no socket can be made.
    static std::unique_ptr<EnetClientTransport> Open(const std::string& server, std::uint16_t default_port,
                                                     std::string& error, DisconnectCause& cause,
                                                     std::uint64_t raw_silent_ms = kRawSilentMs);
    ~EnetClientTransport() override;

    void Service(std::vector<TransportEvent>& out) override;
    void Send(std::uint8_t channel, std::span<const std::uint8_t> bytes) override;
    void Disconnect(std::uint32_t code) override;
    void Flush() override;
    std::uint64_t NowMs() const override { return SteadyNowMs(); }
    int WaitHandle() const override { return static_cast<int>(host_->socket); }

    std::uint64_t ServiceFailures() const { return failures_; }

    // What the intercept shares with the transport: the cookie while it is awaited, then the
    // relay's token for raw bundles and, during a service call, where raw bundles go.
    struct Challenge {
        DatagramFilterCounts* counts = nullptr;
        ENetAddress server{};
        bool answered = false;
        std::uint32_t cookie = 0;
        bool connected = false;
        bool raw = false;  // the relay's token is here: bundles go outside ENet
        std::uint64_t token = 0;
        bool raw_in = false;
        std::uint32_t in_sequence = 0;
        std::uint64_t now_ms = 0;       // of the service call reading
        std::uint64_t last_raw_ms = 0;  // the last raw bundle from the relay
        std::vector<TransportEvent>* receiving = nullptr;
    };
    // Bundles that went and came outside ENet.
    std::uint64_t RawSent() const { return raw_sent_; }

private:
    EnetClientTransport(ENetHost* host, ENetAddress server) : host_(host) { challenge_.server = server; }
    void AskForCookie();
    // Pumps the socket until the cookie is here, then connects. False once that failed.
    bool AwaitCookie(std::vector<TransportEvent>& out);
    // With bundles coming raw: ENet's keep-alive slowed, and a relay silent for too long lost.
    void WatchRaw(std::vector<TransportEvent>& out);

    ENetHost* host_;
    ENetPeer* peer_ = nullptr;  // null until connected with the cookie, and once disconnected
    bool closed_ = false;
    bool connected_ = false;
    bool keepalive_slowed_ = false;
    std::uint64_t raw_silent_ms_ = kRawSilentMs;
    Challenge challenge_;
    std::uint64_t next_request_ms_ = 0;
    std::uint64_t connect_sent_ms_ = 0;
    DatagramFilterCounts filter_;
    std::uint64_t failures_ = 0;
    std::uint32_t out_sequence_ = 0;
    std::uint64_t raw_sent_ = 0;
    std::vector<std::uint8_t> raw_out_;
};

}  // namespace kestrune::rooms
