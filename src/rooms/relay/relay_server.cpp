// One service step of the relay: transport events into the room core, its output back out.
// Depends on relay_server.h.
#include "rooms/relay/relay_server.h"

namespace kestrune::rooms {

RelayServer::RelayServer(std::unique_ptr<ServerTransport> transport, RoomCoreSettings settings, LogSink log)
    : transport_(std::move(transport)), core_(std::move(settings)), log_(std::move(log)) {}

void RelayServer::Service(int wait_ms) {
    events_.clear();
    transport_->Service(wait_ms, events_);
    std::uint64_t now = transport_->NowMs();
    output_.Clear();
    for (TransportEvent& e : events_) {
        switch (e.kind) {
            case TransportEventKind::Connected: core_.Connect(e.connection, e.address, now, output_); break;
            case TransportEventKind::Received:
                ++messages_in_;
                core_.Receive(e.connection, e.channel, e.bytes, now, output_);
                break;
            case TransportEventKind::Disconnected: core_.Disconnect(e.connection, now, output_); break;
        }
    }
    core_.Tick(now, output_);
    for (const Outgoing& m : output_.messages) transport_->Send(m.to, m.channel, m.bytes);
    messages_out_ += output_.messages.size();
    for (const Kick& k : output_.kicks) transport_->Disconnect(k.client, static_cast<std::uint32_t>(k.cause));
    if (log_)
        for (const std::string& line : output_.log) log_(line);
    transport_->Flush();
}

RelayStats RelayServer::Stats() const {
    RelayStats s;
    s.clients = core_.ClientCount();
    s.rooms = core_.RoomCount();
    s.messages_in = messages_in_;
    s.messages_out = messages_out_;
    s.traffic = transport_->Traffic();
    return s;
}

}  // namespace kestrune::rooms
