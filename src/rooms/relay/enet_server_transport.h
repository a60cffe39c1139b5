// The relay's ENet end: one host on BIND:PORT, channel 0 reliable ordered and channel 1
// unreliable sequenced, with packet and waiting-data limits sized for our messages, a cap on
// peers per address, the datagram filter, and failed service calls counted and survived.
// The port is held by two sockets (SO_REUSEPORT) and a socket filter in the kernel hands every
// raw bundle to the second: the relay reads those itself in batches (recvmmsg) and services ENet
// only for its own traffic and timers, so a round of room traffic never walks ENet's peer table.
// Where the kernel refuses that, one socket carries both, as ENet's intercept sorts them.
// Depends on transport.h, enet_support.h.
#pragma once

#include "rooms/enet_support.h"
#include "rooms/relay/connect_guard.h"
#include "rooms/transport.h"

#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrune::rooms {

struct EnetServerOptions {
    std::string bind_address = "127.0.0.1";
    std::uint16_t port = 7777;  // 0: any free port (tests)
    std::size_t max_connections = 4000;
    std::size_t max_per_address = 16;
    ConnectGuardSettings connect_guard;
    // Raw bundles on a socket of their own when the kernel allows it (false: one socket, as where
    // it does not).
    bool split_sockets = true;
    // A client whose raw bundles stop for this long is ended as timed out (see EndSilent).
    std::uint64_t raw_silent_ms = 6000;
    // Called for the transport's own notes (survived service failures); may be empty.
    std::function<void(const std::string&)> log;
};

class EnetServerTransport final : public ServerTransport {
public:
    // Null with `error` set when the address cannot be read or bound (for instance: in use).
    static std::unique_ptr<EnetServerTransport> Open(const EnetServerOptions& options, std::string& error);
    ~EnetServerTransport() override;

    std::uint16_t Port() const { return host_->address.port; }
    // Readable when either socket is, for callers that wait on many transports at once (load tests).
    int WaitHandle() const { return wait_fd_; }
    // Whether raw bundles have a socket of their own (the kernel took the split).
    bool SplitSockets() const { return raw_fd_ >= 0; }

    void Service(int wait_ms, std::vector<TransportEvent>& out) override;
    void Send(ConnectionId connection, std::uint8_t channel, std::span<const std::uint8_t> bytes) override;
    void Disconnect(ConnectionId connection, std::uint32_t code) override;
    void Flush() override;
    void Recycle(std::vector<TransportEvent>& done) override;
    std::uint64_t NowMs() const override { return SteadyNowMs(); }
    TrafficCounters Traffic() const override;

private:
    EnetServerTransport(ENetHost* host, const EnetServerOptions& options);
    // Puts ENet's socket and the raw one on `address` (its port already known free); false, with
    // nothing changed, when the kernel will not.
    bool SplitPort(const ENetAddress& address);
    // ENet's part of a round: half-open resets, oversized drops, and its events (bounded).
    void ServiceEnet(std::vector<TransportEvent>& out);
    // One batch of raw bundles from their socket.
    void ReadRaw();
    // A raw-shaped datagram from either socket; false when it is not raw-shaped at all.
    bool TakeRawBundle(std::span<const std::uint8_t> datagram, const ENetAddress& from);
    // Drops datagrams too large for ENet's buffer before ENet reads them (it fails a whole
    // service call on one, after walking its peer table).
    void DropOversized();
    // One client: its ENet peer, and its raw bundles once it uses its token. Kept in the slot of
    // its ENet peer; the slot's number is the low bits of its connection id and of its token, so a
    // datagram or a send finds it by index (and checks the whole id or token, and the address).
    struct Connection {
        bool live = false;
        std::uint32_t generation = 0;  // the slot's connections so far: the high bits of the id
        ConnectionId id = 0;
        ENetPeer* peer = nullptr;
        ENetAddress address{};  // the peer's, kept here so a raw datagram's check reads no ENet state
        std::uint64_t token = 0;
        bool raw_in = false;  // it has sent a raw bundle: bundles to it go raw too
        std::uint32_t in_sequence = 0;
        std::uint32_t out_sequence = 0;
        std::uint64_t next_offer_ms = 0;
        std::uint64_t last_raw_ms = 0;  // its last raw bundle
    };
    // A raw datagram waiting for the round's sendmmsg: where its bytes sit in raw_out_.
    struct RawSend {
        std::size_t offset = 0;
        std::size_t length = 0;
        ENetAddress to{};
    };

    // The live connection with this id, or null.
    Connection* Find(ConnectionId id);
    // Ends raw connections that have sent nothing for too long: ENet no longer keeps them alive.
    void EndSilent(std::uint64_t now, std::vector<TransportEvent>& out);
    // Narrows ENet's peer walks to the slots in use and a spare band above them.
    void FitPeerWalk();
    static bool TakeRaw(void* self, std::span<const std::uint8_t> datagram, const ENetAddress& from);
    void Offer(Connection& c);
    void SendRaw(Connection& c, std::span<const std::uint8_t> bytes);
    void FlushRaw();
    void Handle(ENetEvent& event, std::vector<TransportEvent>& out);
    void NoteFailure();
    void CollectTraffic();

    ENetHost* host_;
    std::function<void(const std::string&)> log_;
    std::vector<Connection> slots_;                     // by ENet peer index
    std::vector<TransportEvent>* receiving_ = nullptr;  // during Service: where raw bundles go
    std::vector<std::uint8_t> raw_out_;
    std::vector<RawSend> raw_sends_;
    std::uint64_t round_ms_ = 0;  // when the round's raw batch was read
    std::uint64_t next_silence_scan_ms_ = 0;
    std::uint64_t raw_silent_ms_;
    DatagramFilterCounts filter_;  // unused once the guard is in: HardenHost wants one
    ConnectGuard guard_;
    std::uint64_t next_half_open_scan_ms_ = 0;
    std::uint64_t oversized_dropped_ = 0;
    TrafficCounters traffic_;
    std::uint64_t last_failure_note_ms_ = 0;
    std::uint64_t failures_since_note_ = 0;
    std::size_t peer_capacity_ = 0;  // the table ENet allocated; host_->peerCount is the walk bound
    int raw_fd_ = -1;                // raw bundles, when the port is split
    int wait_fd_ = -1;               // epoll over both sockets, for WaitHandle
    std::uint64_t last_enet_ms_ = 0;
    bool raw_full_ = false;     // the last raw read filled its batch
    bool enet_queued_ = false;  // packets handed to ENet since the last flush
    // Receive batch of the raw socket.
    std::vector<std::uint8_t> raw_in_;
    std::vector<mmsghdr> raw_messages_;
    std::vector<iovec> raw_parts_;
    std::vector<sockaddr_in> raw_from_;
    std::vector<std::vector<std::uint8_t>> spare_bytes_;  // handed back by Recycle
    // Send batch, kept between rounds.
    std::vector<mmsghdr> send_messages_;
    std::vector<iovec> send_parts_;
    std::vector<sockaddr_in> send_to_;
};

}  // namespace kestrune::rooms
