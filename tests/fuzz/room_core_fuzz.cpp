// libFuzzer target: the room core stepped by four clients with arbitrary messages. The input is a
// list of records: client (2 bits), channel (1 bit), a "make it valid" bit that swaps the body for
// a well-formed message of the chosen kind, time step, length, body. Whatever arrives, the core
// must not crash, must keep its counts consistent, and must only ever send decodable messages.
#include "rooms/protocol.h"
#include "rooms/relay/room_core.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

using namespace kestrune::rooms;

const std::string kKey = "KestruneTypeGame0SizeRoom2";

// A well-formed message picked by `pick`, so the fuzzer reaches rooms, objects and calls quickly.
std::vector<std::uint8_t> valid(std::uint8_t pick, std::uint8_t arg, std::int32_t actor_guess) {
    std::int32_t view = actor_guess * kViewIdsPerActor + (arg % 4) + 1;
    switch (pick % 9) {
        case 0: return Encode(Hello{kProtocolMagic, kProtocolVersion, arg % 2 ? "1.5" : "1.6"});
        case 1: return Encode(JoinRandom{{{kKey, kKey}}, static_cast<std::uint8_t>(arg % 4)});
        case 2: return Encode(CreateRoom{static_cast<std::uint8_t>(arg % 4), {{kKey, kKey}}, {kKey}, true, true});
        case 3: return Encode(CreateObject{view, "FighterOnline0", {}, {}, 0});
        case 4: return Encode(RemoteCall{arg % 3 ? view : 5, arg % 2 ? "SyncMana" : "SyncHP", {1.0f}, (arg & 4) != 0});
        case 5: return Encode(StateRecord{arg % 3 ? view : 5, {arg}});
        case 6: return Encode(CloseRoom{});
        case 7: return Encode(Ping{arg});
        default: return Encode(Probe{});
    }
}

template <class M>
bool decodes(std::span<const std::uint8_t> bytes) {
    M m;
    return Decode(bytes, m) == DecodeError::None;
}

// Every message the core sends must pass the client's decoder.
bool well_formed(MessageKind kind, std::span<const std::uint8_t> bytes) {
    switch (kind) {
        case MessageKind::Welcome: return decodes<Welcome>(bytes);
        case MessageKind::ProbeReply: return decodes<ProbeReply>(bytes);
        case MessageKind::Pong: return decodes<Pong>(bytes);
        case MessageKind::JoinRandomFailed: return decodes<JoinRandomFailed>(bytes);
        case MessageKind::CreateRoomFailed: return decodes<CreateRoomFailed>(bytes);
        case MessageKind::JoinedRoom: return decodes<JoinedRoom>(bytes);
        case MessageKind::PlayerEntered: return decodes<PlayerEntered>(bytes);
        case MessageKind::PlayerLeft: return decodes<PlayerLeft>(bytes);
        case MessageKind::MasterSwitched: return decodes<MasterSwitched>(bytes);
        case MessageKind::ObjectCreated: return decodes<ObjectCreated>(bytes);
        case MessageKind::ObjectDestroyed: return decodes<ObjectDestroyed>(bytes);
        case MessageKind::RelayedCall: return decodes<RelayedCall>(bytes);
        case MessageKind::RelayedState: return decodes<RelayedState>(bytes);
        case MessageKind::RequestRejected: return decodes<RequestRejected>(bytes);
        case MessageKind::Redirect: return decodes<Redirect>(bytes);
        default: return false;  // the server sends nothing else
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RoomCoreSettings settings;
    settings.max_cache_entries = 8;
    settings.max_clients_per_address = 3;
    settings.message_burst = 60;
    RoomCore core(settings);
    CoreOutput out;
    std::uint64_t now = 0;
    bool connected[4] = {false, false, false, false};
    std::size_t pos = 0;
    while (pos + 3 <= size) {
        std::uint8_t head = data[pos], arg = data[pos + 1], length = data[pos + 2];
        pos += 3;
        ClientId client = (head & 3) + 1;
        std::uint8_t channel = (head >> 2) & 1;
        now += (head >> 4) * 50;
        std::span<const std::uint8_t> body(data + pos, std::min<std::size_t>(length, size - pos));
        pos += body.size();
        if (!connected[client - 1]) {
            core.Connect(client, client == 4 ? "10.0.0.2" : "127.0.0.1", now, out);
            connected[client - 1] = true;
        } else if ((head & 0x08) && body.size() == 1 && body[0] == 0xFF) {
            core.Disconnect(client, now, out);
            connected[client - 1] = false;
        } else if (head & 0x08) {
            const Room* room = core.RoomOf(client);
            std::int32_t actor = 1;
            if (room)
                for (const Member& m : room->members)
                    if (m.client == client) actor = m.actor;
            std::vector<std::uint8_t> message = valid(arg, body.empty() ? 0 : body[0], actor);
            core.Receive(client, ChannelOf(static_cast<MessageKind>(message[0])), message, now, out);
        } else {
            core.Receive(client, channel, body, now, out);
        }
        core.Tick(now, out);
        for (const Outgoing& m : out.messages) {
            MessageKind kind{};
            if (ReadKind(m.bytes, kind) != DecodeError::None || m.channel != ChannelOf(kind) ||
                !well_formed(kind, m.bytes))
                std::abort();
        }
        for (const Kick& k : out.kicks)
            if (k.client >= 1 && k.client <= 4) connected[k.client - 1] = false;
        out.Clear();
        if (core.ClientCount() > 4 || core.RoomCount() > core.ClientCount()) std::abort();
    }
    return 0;
}
