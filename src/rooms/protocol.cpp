// Encoding and decoding of every room-service message, field by field in the order of protocol.h.
// Each decoder checks the kind byte, every bound and value, and that nothing is left over.
// Depends on protocol.h, byte_reader.h, byte_writer.h.
#include "rooms/protocol.h"

#include "rooms/byte_writer.h"

#include <algorithm>

namespace kestrune::rooms {

const char* message_kind_name(MessageKind kind) {
    switch (kind) {
        case MessageKind::Hello: return "Hello";
        case MessageKind::Probe: return "Probe";
        case MessageKind::Ping: return "Ping";
        case MessageKind::JoinRandom: return "JoinRandom";
        case MessageKind::CreateRoom: return "CreateRoom";
        case MessageKind::CloseRoom: return "CloseRoom";
        case MessageKind::CreateObject: return "CreateObject";
        case MessageKind::RemoteCall: return "RemoteCall";
        case MessageKind::StateRecord: return "StateRecord";
        case MessageKind::Welcome: return "Welcome";
        case MessageKind::ProbeReply: return "ProbeReply";
        case MessageKind::Pong: return "Pong";
        case MessageKind::JoinRandomFailed: return "JoinRandomFailed";
        case MessageKind::CreateRoomFailed: return "CreateRoomFailed";
        case MessageKind::JoinedRoom: return "JoinedRoom";
        case MessageKind::PlayerEntered: return "PlayerEntered";
        case MessageKind::PlayerLeft: return "PlayerLeft";
        case MessageKind::MasterSwitched: return "MasterSwitched";
        case MessageKind::ObjectCreated: return "ObjectCreated";
        case MessageKind::ObjectDestroyed: return "ObjectDestroyed";
        case MessageKind::RelayedCall: return "RelayedCall";
        case MessageKind::RelayedState: return "RelayedState";
        case MessageKind::RequestRejected: return "RequestRejected";
    }
    return "unknown";
}

std::uint8_t channel_of(MessageKind kind) {
    switch (kind) {
        case MessageKind::Ping:
        case MessageKind::Pong:
        case MessageKind::StateRecord:
        case MessageKind::RelayedState: return kStateChannel;
        default: return kReliableChannel;
    }
}

namespace {

bool known_kind(std::uint8_t k) {
    return (k >= static_cast<std::uint8_t>(MessageKind::Hello) &&
            k <= static_cast<std::uint8_t>(MessageKind::StateRecord)) ||
           (k >= static_cast<std::uint8_t>(MessageKind::Welcome) &&
            k <= static_cast<std::uint8_t>(MessageKind::RequestRejected));
}

// Starts a decoder: the message size bound, then the kind byte.
ByteReader begin(std::span<const std::uint8_t> bytes, MessageKind expected) {
    ByteReader r(bytes);
    if (bytes.empty()) {
        r.fail(DecodeError::Empty);
    } else if (bytes.size() > kMaxMessageBytes) {
        r.fail(DecodeError::TooLong);
    } else {
        std::uint8_t k = r.u8();
        if (!known_kind(k)) r.fail(DecodeError::UnknownKind);
        else if (k != static_cast<std::uint8_t>(expected)) r.fail(DecodeError::WrongKind);
    }
    return r;
}

ByteWriter begin(MessageKind kind) {
    ByteWriter w;
    w.u8(static_cast<std::uint8_t>(kind));
    return w;
}

std::uint8_t clamp_count(std::size_t n) { return static_cast<std::uint8_t>(std::min<std::size_t>(n, 255)); }

void write_properties(ByteWriter& w, const Properties& p) {
    std::uint8_t n = clamp_count(p.size());
    w.u8(n);
    auto it = p.begin();
    for (std::uint8_t i = 0; i < n; ++i, ++it) {
        w.string(it->first);
        w.string(it->second);
    }
}

// Keys arrive in strictly increasing order, as a map writes them: one encoding per table.
Properties read_properties(ByteReader& r) {
    Properties p;
    std::size_t n = r.count(kMaxProperties);
    for (std::size_t i = 0; i < n && r.error() == DecodeError::None; ++i) {
        std::string key = r.string(kMaxPropertyKeyLength, Charset::Printable, false);
        std::string value = r.string(kMaxPropertyValueLength, Charset::Any, true);
        if (r.error() != DecodeError::None) break;
        if (!p.empty() && !(p.rbegin()->first < key)) {
            r.fail(DecodeError::BadValue);
            break;
        }
        p.emplace_hint(p.end(), std::move(key), std::move(value));
    }
    return p;
}

void write_names(ByteWriter& w, const std::vector<std::string>& names) {
    std::uint8_t n = clamp_count(names.size());
    w.u8(n);
    for (std::uint8_t i = 0; i < n; ++i) w.string(names[i]);
}

std::vector<std::string> read_names(ByteReader& r, std::size_t max_count, std::size_t max_length) {
    std::vector<std::string> names;
    std::size_t n = r.count(max_count);
    for (std::size_t i = 0; i < n && r.error() == DecodeError::None; ++i)
        names.push_back(r.string(max_length, Charset::Printable, false));
    return names;
}

enum class ValueTag : std::uint8_t { Int = 0, Float = 1, Bool = 2, String = 3 };

void write_values(ByteWriter& w, const std::vector<Value>& values) {
    std::uint8_t n = clamp_count(values.size());
    w.u8(n);
    for (std::uint8_t i = 0; i < n; ++i) {
        const Value& v = values[i];
        if (const auto* iv = std::get_if<std::int32_t>(&v)) {
            w.u8(static_cast<std::uint8_t>(ValueTag::Int));
            w.i32(*iv);
        } else if (const auto* fv = std::get_if<float>(&v)) {
            w.u8(static_cast<std::uint8_t>(ValueTag::Float));
            w.f32(*fv);
        } else if (const auto* bv = std::get_if<bool>(&v)) {
            w.u8(static_cast<std::uint8_t>(ValueTag::Bool));
            w.boolean(*bv);
        } else {
            w.u8(static_cast<std::uint8_t>(ValueTag::String));
            w.string(std::get<std::string>(v));
        }
    }
}

std::vector<Value> read_values(ByteReader& r) {
    std::vector<Value> values;
    std::size_t n = r.count(kMaxArguments);
    for (std::size_t i = 0; i < n && r.error() == DecodeError::None; ++i) {
        switch (static_cast<ValueTag>(r.u8())) {
            case ValueTag::Int: values.emplace_back(r.i32()); break;
            case ValueTag::Float: values.emplace_back(r.f32()); break;
            case ValueTag::Bool: values.emplace_back(r.boolean()); break;
            case ValueTag::String:
                values.emplace_back(r.string(kMaxStringArgumentLength, Charset::Any, true));
                break;
            default: r.fail(DecodeError::BadValue); break;
        }
    }
    return values;
}

void write_pose(ByteWriter& w, const Vec3& p, const Quat& q) {
    w.f32(p.x);
    w.f32(p.y);
    w.f32(p.z);
    w.f32(q.x);
    w.f32(q.y);
    w.f32(q.z);
    w.f32(q.w);
}

void read_pose(ByteReader& r, Vec3& p, Quat& q) {
    p.x = r.f32();
    p.y = r.f32();
    p.z = r.f32();
    q.x = r.f32();
    q.y = r.f32();
    q.z = r.f32();
    q.w = r.f32();
}

std::string read_name(ByteReader& r) { return r.string(kMaxNameLength, Charset::Printable, false); }
std::string read_reason(ByteReader& r) { return r.string(kMaxReasonLength, Charset::Printable, true); }

// Magic and protocol lead hello and probe. A different protocol version decodes to those two only,
// whatever follows, so the server can answer with a clear cause instead of "malformed".
bool read_preamble(ByteReader& r, std::uint32_t& magic, std::uint16_t& protocol) {
    magic = r.u32();
    protocol = r.u16();
    if (r.error() != DecodeError::None) return false;
    if (magic != kProtocolMagic) {
        r.fail(DecodeError::BadValue);
        return false;
    }
    return protocol == kProtocolVersion;
}

}  // namespace

DecodeError read_kind(std::span<const std::uint8_t> bytes, MessageKind& kind) {
    if (bytes.empty()) return DecodeError::Empty;
    if (bytes.size() > kMaxMessageBytes) return DecodeError::TooLong;
    if (!known_kind(bytes[0])) return DecodeError::UnknownKind;
    kind = static_cast<MessageKind>(bytes[0]);
    return DecodeError::None;
}

// ---- client -> server ----

std::vector<std::uint8_t> encode(const Hello& m) {
    ByteWriter w = begin(MessageKind::Hello);
    w.u32(m.magic);
    w.u16(m.protocol);
    w.string(m.game_version);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, Hello& out) {
    ByteReader r = begin(bytes, MessageKind::Hello);
    if (!read_preamble(r, out.magic, out.protocol)) return r.error();
    out.game_version = r.string(kMaxVersionLength, Charset::Printable, false);
    return r.finish();
}

std::vector<std::uint8_t> encode(const Probe& m) {
    ByteWriter w = begin(MessageKind::Probe);
    w.u32(m.magic);
    w.u16(m.protocol);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, Probe& out) {
    ByteReader r = begin(bytes, MessageKind::Probe);
    if (!read_preamble(r, out.magic, out.protocol)) return r.error();
    return r.finish();
}

std::vector<std::uint8_t> encode(const Ping& m) {
    ByteWriter w = begin(MessageKind::Ping);
    w.u32(m.stamp);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, Ping& out) {
    ByteReader r = begin(bytes, MessageKind::Ping);
    out.stamp = r.u32();
    return r.finish();
}

std::vector<std::uint8_t> encode(const JoinRandom& m) {
    ByteWriter w = begin(MessageKind::JoinRandom);
    write_properties(w, m.expected);
    w.u8(m.expected_max_players);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, JoinRandom& out) {
    ByteReader r = begin(bytes, MessageKind::JoinRandom);
    out.expected = read_properties(r);
    out.expected_max_players = r.u8();
    if (out.expected_max_players > kMaxRoomPlayers) r.fail(DecodeError::BadValue);
    return r.finish();
}

std::vector<std::uint8_t> encode(const CreateRoom& m) {
    ByteWriter w = begin(MessageKind::CreateRoom);
    w.u8(m.max_players);
    write_properties(w, m.custom);
    write_names(w, m.lobby_properties);
    w.boolean(m.visible);
    w.boolean(m.open);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, CreateRoom& out) {
    ByteReader r = begin(bytes, MessageKind::CreateRoom);
    out.max_players = r.u8();
    if (out.max_players > kMaxRoomPlayers) r.fail(DecodeError::BadValue);
    out.custom = read_properties(r);
    out.lobby_properties = read_names(r, kMaxLobbyProperties, kMaxPropertyKeyLength);
    out.visible = r.boolean();
    out.open = r.boolean();
    return r.finish();
}

std::vector<std::uint8_t> encode(const CloseRoom&) { return begin(MessageKind::CloseRoom).take(); }

DecodeError decode(std::span<const std::uint8_t> bytes, CloseRoom&) {
    ByteReader r = begin(bytes, MessageKind::CloseRoom);
    return r.finish();
}

std::vector<std::uint8_t> encode(const CreateObject& m) {
    ByteWriter w = begin(MessageKind::CreateObject);
    w.i32(m.view_id);
    w.string(m.template_name);
    write_pose(w, m.position, m.rotation);
    w.u8(m.group);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, CreateObject& out) {
    ByteReader r = begin(bytes, MessageKind::CreateObject);
    out.view_id = r.i32();
    out.template_name = read_name(r);
    read_pose(r, out.position, out.rotation);
    out.group = r.u8();
    return r.finish();
}

std::vector<std::uint8_t> encode(const RemoteCall& m) {
    ByteWriter w = begin(MessageKind::RemoteCall);
    w.i32(m.view_id);
    w.string(m.method);
    write_values(w, m.args);
    w.boolean(m.buffered);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, RemoteCall& out) {
    ByteReader r = begin(bytes, MessageKind::RemoteCall);
    out.view_id = r.i32();
    out.method = read_name(r);
    out.args = read_values(r);
    out.buffered = r.boolean();
    return r.finish();
}

std::vector<std::uint8_t> encode(const StateRecord& m) {
    ByteWriter w = begin(MessageKind::StateRecord);
    w.i32(m.view_id);
    w.bytes(m.data);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, StateRecord& out) {
    ByteReader r = begin(bytes, MessageKind::StateRecord);
    out.view_id = r.i32();
    out.data = r.bytes(kMaxStateRecordBytes);
    return r.finish();
}

// ---- server -> client ----

std::vector<std::uint8_t> encode(const Welcome& m) {
    ByteWriter w = begin(MessageKind::Welcome);
    w.u16(m.protocol);
    write_names(w, m.any_member_calls);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, Welcome& out) {
    ByteReader r = begin(bytes, MessageKind::Welcome);
    out.protocol = r.u16();
    out.any_member_calls = read_names(r, kMaxAnyMemberCalls, kMaxNameLength);
    return r.finish();
}

std::vector<std::uint8_t> encode(const ProbeReply& m) {
    ByteWriter w = begin(MessageKind::ProbeReply);
    w.u32(m.magic);
    w.u16(m.protocol);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, ProbeReply& out) {
    ByteReader r = begin(bytes, MessageKind::ProbeReply);
    if (!read_preamble(r, out.magic, out.protocol)) return r.error();
    return r.finish();
}

std::vector<std::uint8_t> encode(const Pong& m) {
    ByteWriter w = begin(MessageKind::Pong);
    w.u32(m.stamp);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, Pong& out) {
    ByteReader r = begin(bytes, MessageKind::Pong);
    out.stamp = r.u32();
    return r.finish();
}

std::vector<std::uint8_t> encode(const JoinRandomFailed& m) {
    ByteWriter w = begin(MessageKind::JoinRandomFailed);
    w.string(m.reason);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, JoinRandomFailed& out) {
    ByteReader r = begin(bytes, MessageKind::JoinRandomFailed);
    out.reason = read_reason(r);
    return r.finish();
}

std::vector<std::uint8_t> encode(const CreateRoomFailed& m) {
    ByteWriter w = begin(MessageKind::CreateRoomFailed);
    w.string(m.reason);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, CreateRoomFailed& out) {
    ByteReader r = begin(bytes, MessageKind::CreateRoomFailed);
    out.reason = read_reason(r);
    return r.finish();
}

std::vector<std::uint8_t> encode(const JoinedRoom& m) {
    ByteWriter w = begin(MessageKind::JoinedRoom);
    w.string(m.room_name);
    w.i32(m.actor);
    w.i32(m.master_actor);
    w.u8(m.max_players);
    write_properties(w, m.custom);
    std::uint8_t n = clamp_count(m.actors.size());
    w.u8(n);
    for (std::uint8_t i = 0; i < n; ++i) w.i32(m.actors[i]);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, JoinedRoom& out) {
    ByteReader r = begin(bytes, MessageKind::JoinedRoom);
    out.room_name = read_name(r);
    out.actor = r.i32();
    out.master_actor = r.i32();
    out.max_players = r.u8();
    if (out.max_players > kMaxRoomPlayers) r.fail(DecodeError::BadValue);
    out.custom = read_properties(r);
    std::size_t n = r.count(kMaxRoomPlayers);
    out.actors.clear();
    for (std::size_t i = 0; i < n && r.error() == DecodeError::None; ++i) out.actors.push_back(r.i32());
    return r.finish();
}

std::vector<std::uint8_t> encode(const PlayerEntered& m) {
    ByteWriter w = begin(MessageKind::PlayerEntered);
    w.i32(m.actor);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, PlayerEntered& out) {
    ByteReader r = begin(bytes, MessageKind::PlayerEntered);
    out.actor = r.i32();
    return r.finish();
}

std::vector<std::uint8_t> encode(const PlayerLeft& m) {
    ByteWriter w = begin(MessageKind::PlayerLeft);
    w.i32(m.actor);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, PlayerLeft& out) {
    ByteReader r = begin(bytes, MessageKind::PlayerLeft);
    out.actor = r.i32();
    return r.finish();
}

std::vector<std::uint8_t> encode(const MasterSwitched& m) {
    ByteWriter w = begin(MessageKind::MasterSwitched);
    w.i32(m.actor);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, MasterSwitched& out) {
    ByteReader r = begin(bytes, MessageKind::MasterSwitched);
    out.actor = r.i32();
    return r.finish();
}

std::vector<std::uint8_t> encode(const ObjectCreated& m) {
    ByteWriter w = begin(MessageKind::ObjectCreated);
    w.i32(m.view_id);
    w.i32(m.owner);
    w.string(m.template_name);
    write_pose(w, m.position, m.rotation);
    w.u8(m.group);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, ObjectCreated& out) {
    ByteReader r = begin(bytes, MessageKind::ObjectCreated);
    out.view_id = r.i32();
    out.owner = r.i32();
    out.template_name = read_name(r);
    read_pose(r, out.position, out.rotation);
    out.group = r.u8();
    return r.finish();
}

std::vector<std::uint8_t> encode(const ObjectDestroyed& m) {
    ByteWriter w = begin(MessageKind::ObjectDestroyed);
    w.i32(m.view_id);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, ObjectDestroyed& out) {
    ByteReader r = begin(bytes, MessageKind::ObjectDestroyed);
    out.view_id = r.i32();
    return r.finish();
}

std::vector<std::uint8_t> encode(const RelayedCall& m) {
    ByteWriter w = begin(MessageKind::RelayedCall);
    w.i32(m.sender);
    w.i32(m.view_id);
    w.string(m.method);
    write_values(w, m.args);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, RelayedCall& out) {
    ByteReader r = begin(bytes, MessageKind::RelayedCall);
    out.sender = r.i32();
    out.view_id = r.i32();
    out.method = read_name(r);
    out.args = read_values(r);
    return r.finish();
}

std::vector<std::uint8_t> encode(const RelayedState& m) {
    ByteWriter w = begin(MessageKind::RelayedState);
    w.i32(m.sender);
    w.i32(m.view_id);
    w.bytes(m.data);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, RelayedState& out) {
    ByteReader r = begin(bytes, MessageKind::RelayedState);
    out.sender = r.i32();
    out.view_id = r.i32();
    out.data = r.bytes(kMaxStateRecordBytes);
    return r.finish();
}

std::vector<std::uint8_t> encode(const RequestRejected& m) {
    ByteWriter w = begin(MessageKind::RequestRejected);
    w.u8(static_cast<std::uint8_t>(m.request));
    w.string(m.reason);
    return w.take();
}

DecodeError decode(std::span<const std::uint8_t> bytes, RequestRejected& out) {
    ByteReader r = begin(bytes, MessageKind::RequestRejected);
    std::uint8_t request = r.u8();
    if (r.error() == DecodeError::None && !known_kind(request)) r.fail(DecodeError::BadValue);
    out.request = static_cast<MessageKind>(request);
    out.reason = read_reason(r);
    return r.finish();
}

}  // namespace kestrune::rooms
