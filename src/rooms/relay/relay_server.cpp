// One service step of the relay: transport events into the room core (bundles opened first), its
// output back out, bundled per client. Depends on relay_server.h.
#include "rooms/relay/relay_server.h"

#include <algorithm>
#include <ctime>

namespace kestrune::rooms {

namespace {

// Shortest span the CPU share is measured over, so one busy step does not count as overload.
constexpr std::uint64_t kLoadWindowMs = 250;
// Below the threshold by this much before new rooms are taken again, so the state does not flap.
constexpr double kLoadHysteresis = 0.15;

double ThreadCpuSeconds() {
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

RelayServer::RelayServer(std::unique_ptr<ServerTransport> transport, RoomCoreSettings settings, LogSink log,
                         std::unique_ptr<RoomDirectory> directory)
    : transport_(std::move(transport)),
      core_(std::move(settings)),
      log_(std::move(log)),
      directory_(std::move(directory)) {
    if (directory_) directory_->RegisterNode();
}

// Leaves the directory cleanly while the members are still alive; the transport is destroyed only
// after this body.
RelayServer::~RelayServer() {
    if (directory_) directory_->Shutdown();
}

// Matches each answer to the client that waits for it by the ticket TellDirectory gave out. The
// ticket is erased first, so a second answer to it, or one to an unknown ticket, is dropped. Runs
// after output_ is cleared, since it adds log lines and the core's replies to it.
void RelayServer::TakeDirectoryAnswers() {
    answers_.clear();
    directory_log_.clear();
    directory_->TakeAnswers(answers_, directory_log_);
    for (std::string& line : directory_log_) output_.log.push_back(std::move(line));
    for (const DirectoryAnswer& a : answers_) {
        auto it = placing_.find(a.ticket);
        if (it == placing_.end()) continue;
        ClientId client = it->second;
        placing_.erase(it);
        // The address is filled only for a room on another node, the room name for a local or
        // remote one. Any other kind passes both empty, and the last flag tells a failure from
        // those.
        bool remote = a.kind == DirectoryAnswerKind::Remote;
        core_.DirectoryAnswered(client, remote ? a.address : std::string(),
                                a.kind == DirectoryAnswerKind::Local || remote ? a.room : std::string(),
                                a.kind == DirectoryAnswerKind::Failed, output_);
    }
}

// Hands the directory what the core asked for in this step. The ticket is noted in placing_ before
// the request goes out, and the answer is picked up by TakeDirectoryAnswers in a later step.
void RelayServer::TellDirectory() {
    for (DirectoryJoin& j : output_.directory_joins) {
        std::uint64_t ticket = next_ticket_++;
        placing_[ticket] = j.client;
        directory_->JoinRandom(ticket, j.version, j.expected, j.expected_max_players);
    }
    for (const DirectoryCreate& c : output_.directory_creates) {
        std::uint64_t ticket = next_ticket_++;
        placing_[ticket] = c.client;
        directory_->CreateRoom(ticket, c.room, c.register_room);
    }
    std::vector<std::string>& changed = output_.changed_rooms;
    // A room that changed several times in one step is told once, in its latest state: b, a, b
    // becomes a, b.
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    for (const std::string& name : changed) {
        const Room* room = core_.FindRoom(name);
        // A room that is gone, or that no longer offers a place even for its own version with no
        // properties asked, is withdrawn rather than published.
        if (!room || !room->Offers(room->version, {}, 0)) {
            directory_->CloseRoom(name);
            continue;
        }
        DirectoryRoom d;
        d.name = room->name;
        d.version = room->version;
        d.max_players = room->max_players;
        // With 8 places and 3 members, 5 are published as free.
        d.free_slots = static_cast<std::uint8_t>(room->max_players - room->members.size());
        // Only custom properties the room lists for the lobby are published; a listed key without
        // a value is left out.
        for (const std::string& key : room->lobby_properties)
            if (auto it = room->custom.find(key); it != room->custom.end()) d.lobby[key] = it->second;
        directory_->OpenRoom(d);
    }
}

// The order matters: input first, then the tick, then routing into the links, then flushing, and
// disconnects last. One time stamp serves the whole step, and output_ collects what all its parts
// produce.
void RelayServer::Service(int wait_ms) {
    transport_->Recycle(events_);
    transport_->Service(wait_ms, events_);
    std::uint64_t now = transport_->NowMs();
    output_.Clear();
    if (directory_) TakeDirectoryAnswers();
    for (TransportEvent& e : events_) {
        switch (e.kind) {
            case TransportEventKind::Connected:
                // Creates the link. All links can share one scratch buffer because they are worked
                // on one after another on this thread.
                links_[e.connection].link.ShareScratch(&scratch_);
                core_.Connect(e.connection, e.address, now, output_);
                break;
            case TransportEventKind::Received:
                ++messages_in_;
                // The first byte tells a bundle from a plain message; an empty message has none
                // and goes to the core as it is.
                if (!e.bytes.empty() && e.bytes[0] == static_cast<std::uint8_t>(MessageKind::Bundle))
                    ReceiveBundle(e.connection, e.bytes, now);
                else core_.Receive(e.connection, e.channel, e.bytes, now, output_);
                break;
            case TransportEventKind::Disconnected:
                core_.Disconnect(e.connection, now, output_);
                links_.Erase(e.connection);
                break;
        }
    }
    core_.Tick(now, output_);
    WatchLoad(now);
    if (directory_) TellDirectory();
    // By index: a client ended while routing adds messages for its room to the same list.
    for (std::size_t i = 0; i < output_.messages.size(); ++i) Route(i);
    // Counted after the loop, so messages added while routing are included. These are single
    // messages, while messages_in_ counts a whole bundle as one.
    messages_out_ += output_.messages.size();
    for (ConnectionId id : touched_) {
        // A link may have been touched and then erased when its client disconnected in the same
        // step, so it is looked up again.
        if (Link* link = links_.Find(id)) FlushLink(id, *link, now);
    }
    touched_.clear();
    RunTimers(now);
    // Kept until after the flush, so what was queued for a kicked client, such as a last message,
    // reaches the transport before its connection is ended.
    for (const Kick& k : output_.kicks) {
        transport_->Disconnect(k.client, static_cast<std::uint32_t>(k.cause));
        links_.Erase(k.client);
    }
    if (log_)
        for (const std::string& line : output_.log) log_(line);
    transport_->Flush();
}

// Compares the thread's CPU time with the wall time since the last measurement. 0.2 s of CPU in
// 250 ms is a share of 0.8: with a threshold of 0.7 the core starts refusing, and stops once a
// window falls below 0.55. A threshold of zero or less turns this off. The first call only sets
// the starting point.
void RelayServer::WatchLoad(std::uint64_t now) {
    double threshold = core_.Settings().overload_cpu;
    if (threshold <= 0) return;
    if (load_since_ms_ == 0) {
        load_since_ms_ = now;
        load_since_cpu_ = ThreadCpuSeconds();
        return;
    }
    if (now < load_since_ms_ + kLoadWindowMs) return;
    double cpu = ThreadCpuSeconds();
    double share = (cpu - load_since_cpu_) * 1000.0 / static_cast<double>(now - load_since_ms_);
    load_since_ms_ = now;
    load_since_cpu_ = cpu;
    bool refusing = core_.RefusingNewRooms();
    if (!refusing && share > threshold) {
        core_.SetRefusingNewRooms(true);
        output_.log.push_back("overloaded (" + std::to_string(static_cast<int>(share * 100)) +
                              "% of a core): refusing new clients and rooms");
    } else if (refusing && share < threshold - kLoadHysteresis) {
        core_.SetRefusingNewRooms(false);
        output_.log.push_back("load back to " + std::to_string(static_cast<int>(share * 100)) +
                              "% of a core: taking new clients and rooms");
    }
}

// The size is charged before decoding, so a client over its allowance costs no decoding work. The
// messages inside then go to the core one by one, on the channel their ordered flag stands for.
void RelayServer::ReceiveBundle(ConnectionId id, std::span<const std::uint8_t> bytes, std::uint64_t now) {
    Link* found = links_.Find(id);
    if (found == nullptr) return;  // ended already
    Link& link = *found;
    if (!core_.Charge(id, bytes.size(), now, output_)) return;
    if (DecodeError e = Decode(bytes, bundle_); e != DecodeError::None)
        return core_.Kick(id, DisconnectCause::MalformedMessage, std::string("Bundle: ") + DecodeErrorName(e), output_);
    // From its first well-formed bundle on, a client gets bundles back; until then Route sends it
    // plain messages.
    link.bundles = true;
    std::string error;
    bool ok = link.link.Receive(
        bundle_, now, true,
        [&](bool ordered, std::span<const std::uint8_t> m) {
            core_.Receive(id, ordered ? kReliableChannel : kStateChannel, m, now, output_);
        },
        error);
    if (!ok) return core_.Kick(id, DisconnectCause::ProtocolViolation, "Bundle: " + error, output_);
    // Touched even if the core has nothing to reply, so FlushLink runs this step and settles or
    // schedules the acknowledgement. The flag keeps the id in touched_ once.
    if (!link.touched) {
        link.touched = true;
        touched_.push_back(id);
    }
}

void RelayServer::Route(std::size_t index) {
    const Outgoing& m = output_.messages[index];
    Link* found = links_.Find(m.to);
    if (found == nullptr || !found->bundles || m.bulk) {
        // Reliable messages sent outside a bundle are counted, and FlushLink passes the count on
        // to the link.
        if (found != nullptr && m.channel == kReliableChannel) ++found->reliable_sent;
        transport_->Send(m.to, m.channel, m.bytes);
        return;
    }
    Link& link = *found;
    if (m.channel == kReliableChannel) {
        // A client that leaves this much unacknowledged is not reading: let it go.
        if (!link.link.QueueOrdered(m.bytes)) {
            // Copied because Kick can add to output_.messages, which may move the list and leave m
            // dangling.
            ClientId to = m.to;
            core_.Kick(to, DisconnectCause::RateLimit, "acknowledges too little of what it is sent", output_);
            return;
        }
    } else {
        link.link.QueueLoose(m.bytes);
    }
    if (!link.touched) {
        link.touched = true;
        touched_.push_back(m.to);
    }
}

// Ordered and loose messages alike leave on the state channel; the link itself tracks
// acknowledgements. What is still owed afterwards gets a timer.
void RelayServer::FlushLink(ConnectionId id, Link& link, std::uint64_t now) {
    link.touched = false;
    link.link.Flush(now, link.reliable_sent,
                    [&](std::span<const std::uint8_t> bundle) { transport_->Send(id, kStateChannel, bundle); });
    Schedule(id, link);
}

void RelayServer::Schedule(ConnectionId id, Link& link) {
    std::uint64_t due = link.link.NextDueMs();
    // Nothing owed any more (the acknowledgement rode on a bundle): a timer still queued for it
    // is stale and skipped when it comes up, instead of flushing a link with nothing to send.
    if (due == BundleLink::kNever) link.timer_ms = BundleLink::kNever;
    // An earlier or equal timer already covers this one. With 120 queued and 150 due, nothing is
    // added: the flush at 120 schedules again. With 100 due, 100 is queued and the entry for 120
    // turns stale.
    if (due >= link.timer_ms) return;
    link.timer_ms = due;
    timers_.push({due, id});
}

void RelayServer::RunTimers(std::uint64_t now) {
    // Most links never need one: what they owe rides on the next bundle the room sends them. The
    // due ones are taken first, so a link with more left to send than one flush takes waits for
    // the next round, as before.
    due_.clear();
    while (!timers_.empty() && timers_.top().first <= now) {
        due_.push_back(timers_.top());
        timers_.pop();
    }
    for (auto [due, id] : due_) {
        Link* link = links_.Find(id);
        // Skips links that are gone and entries replaced by another time.
        if (link == nullptr || link->timer_ms != due) continue;
        // Reset first, or Schedule would take the spent timer for a pending one and drop the next.
        link->timer_ms = BundleLink::kNever;
        FlushLink(id, *link, now);
    }
}

// Takes no lock, so it belongs on the thread that runs Service(); RelayRunner copies the result
// out under its own mutex.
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
