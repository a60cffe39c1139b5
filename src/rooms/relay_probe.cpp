// The relay probe: an ENet connection that lives for one probe and its reply.
// Depends on relay_probe.h, enet_client_transport.h, protocol.h.
#include "rooms/relay_probe.h"

#include "rooms/enet_client_transport.h"
#include "rooms/protocol.h"

#include <chrono>
#include <thread>
#include <vector>

namespace kestrune::rooms {

// Runs one probe as a small state machine: Start opens a connection and sets a deadline, Poll
// sends the probe once connected and settles on Relay or NoRelay, and Finish records the result
// and drops the transport. Between calls a transport is held only while the result is Pending,
// which is why Poll can use it unchecked. RelayListening drives the same steps in a blocking loop.
RelayProbe::~RelayProbe() { Finish(result_); }

bool RelayProbe::Start(const std::string& address, std::uint32_t timeout_ms) {
    // Ends a probe still running, so one object can be started again, and leaves NoRelay as the
    // result if the open below fails.
    Finish(ProbeResult::NoRelay);
    DisconnectCause cause = DisconnectCause::None;
    error_.clear();
    transport_ = EnetClientTransport::Open(address, 7777, error_, cause);
    if (!transport_) return false;
    result_ = ProbeResult::Pending;
    deadline_ms_ = transport_->NowMs() + timeout_ms;
    return true;
}

ProbeResult RelayProbe::Poll() {
    if (result_ != ProbeResult::Pending) return result_;
    std::vector<TransportEvent> events;
    transport_->Service(events);
    for (const TransportEvent& e : events) {
        if (e.kind == TransportEventKind::Connected) {
            std::vector<std::uint8_t> probe = Encode(Probe{});
            transport_->Send(kReliableChannel, probe);
            transport_->Flush();
        } else if (e.kind == TransportEventKind::Disconnected) {
            // Finish destroys the transport, so Poll must return here rather than reach the
            // deadline check, which uses it.
            Finish(ProbeResult::NoRelay);
            return result_;
        } else {
            ProbeReply reply;
            if (Decode(e.bytes, reply) == DecodeError::None) {
                Finish(ProbeResult::Relay);
                return result_;
            }
        }
    }
    // Tested after the events, so a reply picked up by this poll wins over a deadline that has
    // just passed.
    if (transport_->NowMs() >= deadline_ms_) Finish(ProbeResult::NoRelay);
    return result_;
}

void RelayProbe::Finish(ProbeResult result) {
    result_ = result;
    if (transport_) {
        transport_->Disconnect(static_cast<std::uint32_t>(DisconnectCause::ClientDisconnect));
        transport_.reset();
    }
}

bool RelayListening(const std::string& address, std::uint32_t timeout_ms) {
    RelayProbe probe;
    if (!probe.Start(address, timeout_ms)) return false;
    while (true) {
        ProbeResult r = probe.Poll();
        if (r != ProbeResult::Pending) return r == ProbeResult::Relay;
        // A short nap between polls; the probe's own deadline ends the loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace kestrune::rooms
