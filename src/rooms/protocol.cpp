// Encoding and decoding of every room-service message, field by field in the order of protocol.h.
// Each decoder checks the kind byte, every bound and value, and that nothing is left over.
// Depends on protocol.h, byte_reader.h, byte_writer.h.
#include "rooms/protocol.h"

#include "rooms/byte_writer.h"

#include <algorithm>

namespace kestrune::rooms {

// The switch has no default, so compilers that warn about unhandled enum values can point out a
// kind added without a name. A value outside the enum, such as one cast from a raw byte, gets
// "unknown".
const char* MessageKindName(MessageKind kind) {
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
        case MessageKind::Bundle: return "Bundle";
        case MessageKind::JoinRoom: return "JoinRoom";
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
        case MessageKind::Redirect: return "Redirect";
    }
    return "unknown";
}

// Sender and receiver rely on this split: what goes on the state channel may be lost or dropped as
// outdated, so only kinds listed here accept that. A new kind is reliable unless it is added to
// the list.
std::uint8_t ChannelOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::Ping:
        case MessageKind::Pong:
        case MessageKind::StateRecord:
        case MessageKind::RelayedState:
        case MessageKind::Bundle: return kStateChannel;
        default: return kReliableChannel;
    }
}

namespace {

// Accepts two closed ranges of kind values. A kind added before the first or after the last of a
// range is rejected by every decoder until the bounds here are moved.
bool KnownKind(std::uint8_t k) {
    return (k >= static_cast<std::uint8_t>(MessageKind::Hello) &&
            k <= static_cast<std::uint8_t>(MessageKind::JoinRoom)) ||
           (k >= static_cast<std::uint8_t>(MessageKind::Welcome) &&
            k <= static_cast<std::uint8_t>(MessageKind::Redirect));
}

// Starts a decoder: the message size bound, then the kind byte.
ByteReader Begin(std::span<const std::uint8_t> bytes, MessageKind expected) {
    // Failures are recorded in the reader rather than returned. Most decoders go straight on to
    // their fields and leave the verdict to Finish, so the output may be partly filled and must be
    // ignored unless the result is None.
    ByteReader r(bytes);
    // The empty case comes first because the kind byte is read below.
    if (bytes.empty()) {
        r.Fail(DecodeError::Empty);
    } else if (bytes.size() > kMaxMessageBytes) {
        r.Fail(DecodeError::TooLong);
    } else {
        std::uint8_t k = r.U8();
        // Keeps apart a byte that is no kind at all and a valid message handed to the wrong
        // decoder.
        if (!KnownKind(k)) r.Fail(DecodeError::UnknownKind);
        else if (k != static_cast<std::uint8_t>(expected)) r.Fail(DecodeError::WrongKind);
    }
    return r;
}

// Every encoder starts here except EncodeBundle and EncodeRelayed, which put the kind byte down
// themselves. It has to be first, as ReadKind looks at nothing else to tell messages apart.
ByteWriter Begin(MessageKind kind) {
    ByteWriter w;
    w.U8(static_cast<std::uint8_t>(kind));
    return w;
}

// Counts travel as one byte. Writers loop up to the clamped number, so the count and the elements
// that follow agree: 300 entries are sent as 255 and the rest are left out. Decoders mostly allow
// fewer, so the sender must keep to the protocol limits itself.
std::uint8_t ClampCount(std::size_t n) { return static_cast<std::uint8_t>(std::min<std::size_t>(n, 255)); }

// Writes entries in the table's own iteration order, which ReadProperties requires to be strictly
// ascending by key.
void WriteProperties(ByteWriter& w, const Properties& p) {
    std::uint8_t n = ClampCount(p.size());
    w.U8(n);
    auto it = p.begin();
    for (std::uint8_t i = 0; i < n; ++i, ++it) {
        w.String(it->first);
        w.String(it->second);
    }
}

// Keys arrive in strictly increasing order, as a map writes them: one encoding per table.
Properties ReadProperties(ByteReader& r) {
    Properties p;
    std::size_t n = r.Count(kMaxProperties);
    for (std::size_t i = 0; i < n && r.Error() == DecodeError::None; ++i) {
        std::string key = r.String(kMaxPropertyKeyLength, Charset::Printable, false);
        std::string value = r.String(kMaxPropertyValueLength, Charset::Any, true);
        // A failed read leaves nothing usable in key or value, so the entry is neither compared
        // nor stored.
        if (r.Error() != DecodeError::None) break;
        // Each key is compared with the largest so far. After "a" and "c", a "b" fails, and so
        // does a second "c", since neither is greater than "c".
        if (!p.empty() && !(p.rbegin()->first < key)) {
            r.Fail(DecodeError::BadValue);
            break;
        }
        // The order check has shown that the key belongs at the end, so the hint spares the tree
        // search.
        p.emplace_hint(p.end(), std::move(key), std::move(value));
    }
    return p;
}

void WriteNames(ByteWriter& w, const std::vector<std::string>& names) {
    std::uint8_t n = ClampCount(names.size());
    w.U8(n);
    for (std::uint8_t i = 0; i < n; ++i) w.String(names[i]);
}

// The caller gives both bounds, on the number of names and on the length of each. When a read
// fails, the last element may be a leftover of that failure, so the list counts only if Finish
// succeeds.
std::vector<std::string> ReadNames(ByteReader& r, std::size_t max_count, std::size_t max_length) {
    std::vector<std::string> names;
    std::size_t n = r.Count(max_count);
    for (std::size_t i = 0; i < n && r.Error() == DecodeError::None; ++i)
        names.push_back(r.String(max_length, Charset::Printable, false));
    return names;
}

// These numbers are sent on the wire ahead of each argument. Changing one breaks peers built with
// the old value, and WriteValues, ReadValues and SkipValues must all know every tag.
enum class ValueTag : std::uint8_t { Int = 0, Float = 1, Bool = 2, String = 3 };

// Writes a count, then a tag and a payload for each argument. The order of the tests does not
// matter, since a variant holds exactly one type.
void WriteValues(ByteWriter& w, const std::vector<Value>& values) {
    std::uint8_t n = ClampCount(values.size());
    w.U8(n);
    for (std::uint8_t i = 0; i < n; ++i) {
        const Value& v = values[i];
        if (const auto* iv = std::get_if<std::int32_t>(&v)) {
            w.U8(static_cast<std::uint8_t>(ValueTag::Int));
            w.I32(*iv);
        } else if (const auto* fv = std::get_if<float>(&v)) {
            w.U8(static_cast<std::uint8_t>(ValueTag::Float));
            w.F32(*fv);
        } else if (const auto* bv = std::get_if<bool>(&v)) {
            w.U8(static_cast<std::uint8_t>(ValueTag::Bool));
            w.Boolean(*bv);
        } else {
            w.U8(static_cast<std::uint8_t>(ValueTag::String));
            // Whatever is not an int, float or bool is taken for a string. If Value gains another
            // type without a branch above, std::get throws std::bad_variant_access here.
            w.String(std::get<std::string>(v));
        }
    }
}

std::vector<Value> ReadValues(ByteReader& r) {
    std::vector<Value> values;
    std::size_t n = r.Count(kMaxArguments);
    for (std::size_t i = 0; i < n && r.Error() == DecodeError::None; ++i) {
        // The enum has a fixed underlying type, so casting any byte to it is well defined; bytes
        // other than the four tags reach default and fail the message.
        switch (static_cast<ValueTag>(r.U8())) {
            case ValueTag::Int: values.emplace_back(r.I32()); break;
            case ValueTag::Float: values.emplace_back(r.F32()); break;
            case ValueTag::Bool: values.emplace_back(r.Boolean()); break;
            case ValueTag::String: values.emplace_back(r.String(kMaxStringArgumentLength, Charset::Any, true)); break;
            default: r.Fail(DecodeError::BadValue); break;
        }
    }
    return values;
}

// ReadValues' checks, keeping nothing.
void SkipValues(ByteReader& r) {
    // The bounds and tags must stay the same as in ReadValues. Otherwise a call could pass as a
    // RemoteCallView, be relayed, and then be refused by the client that decodes it as a
    // RelayedCall.
    std::size_t n = r.Count(kMaxArguments);
    for (std::size_t i = 0; i < n && r.Error() == DecodeError::None; ++i) {
        switch (static_cast<ValueTag>(r.U8())) {
            case ValueTag::Int: r.I32(); break;
            case ValueTag::Float: r.F32(); break;
            case ValueTag::Bool: r.Boolean(); break;
            case ValueTag::String: r.StringView(kMaxStringArgumentLength, Charset::Any, true); break;
            default: r.Fail(DecodeError::BadValue); break;
        }
    }
}

void PutI32(std::vector<std::uint8_t>& out, std::int32_t v) {
    // Goes through unsigned so that the shifts are well defined for negative numbers, then sends
    // the low byte first: 258 becomes 02 01 00 00 and -2 becomes FE FF FF FF. The result must
    // equal what ByteWriter::I32 writes, because relayed messages are decoded with I32.
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

// Position first, then rotation with w last. ReadPose takes the seven floats in the same order, so
// the two change together.
void WritePose(ByteWriter& w, const Vec3& p, const Quat& q) {
    w.F32(p.x);
    w.F32(p.y);
    w.F32(p.z);
    w.F32(q.x);
    w.F32(q.y);
    w.F32(q.z);
    w.F32(q.w);
}

// Does not check that the rotation has unit length; code that needs a normalized quaternion must
// see to it.
void ReadPose(ByteReader& r, Vec3& p, Quat& q) {
    p.x = r.F32();
    p.y = r.F32();
    p.z = r.F32();
    q.x = r.F32();
    q.y = r.F32();
    q.z = r.F32();
    q.w = r.F32();
}

// One rule for room names, template names, remote method names and the address in Redirect, so
// changing the limit here affects them all.
std::string ReadName(ByteReader& r) { return r.String(kMaxNameLength, Charset::Printable, false); }
std::string ReadReason(ByteReader& r) { return r.String(kMaxReasonLength, Charset::Printable, true); }

// Magic and protocol lead hello and probe. A different protocol version decodes to those two only,
// whatever follows, so the server can answer with a clear cause instead of "malformed".
bool ReadPreamble(ByteReader& r, std::uint32_t& magic, std::uint16_t& protocol) {
    // Both fields are filled in even when false is returned. False with no error recorded means
    // another protocol version, and the decoders then return None; callers must compare the
    // protocol field before they use anything after it.
    magic = r.U32();
    protocol = r.U16();
    if (r.Error() != DecodeError::None) return false;
    // Checked before the version, so traffic with a different magic is an error and not a version
    // mismatch.
    if (magic != kProtocolMagic) {
        r.Fail(DecodeError::BadValue);
        return false;
    }
    return protocol == kProtocolVersion;
}

}  // namespace

// Looks only at size and first byte, so a None result does not mean the rest will decode. The kind
// argument is left untouched on any error.
DecodeError ReadKind(std::span<const std::uint8_t> bytes, MessageKind& kind) {
    if (bytes.empty()) return DecodeError::Empty;
    // A bundle has its own size limit, so the first byte is needed before the size can be judged.
    bool bundle = bytes[0] == static_cast<std::uint8_t>(MessageKind::Bundle);
    if (bytes.size() > (bundle ? kMaxBundleBytes : kMaxMessageBytes)) return DecodeError::TooLong;
    if (!KnownKind(bytes[0])) return DecodeError::UnknownKind;
    kind = static_cast<MessageKind>(bytes[0]);
    return DecodeError::None;
}

// ---- both ways ----

namespace {

// The layout is a count, then each message through Bytes; every element is a whole encoded message
// with its own kind byte.
void WriteInner(ByteWriter& w, std::span<const std::span<const std::uint8_t>> messages) {
    std::uint8_t n = ClampCount(messages.size());
    w.U8(n);
    for (std::uint8_t i = 0; i < n; ++i) w.Bytes(messages[i]);
}

void ReadInner(ByteReader& r, std::vector<std::span<const std::uint8_t>>& out) {
    // The caller may reuse the same view for many bundles, so what an earlier decode left is
    // removed first.
    out.clear();
    std::size_t n = r.Count(255);
    for (std::size_t i = 0; i < n && r.Error() == DecodeError::None; ++i) {
        // The spans point into the received buffer, which must stay alive and unchanged for as
        // long as the BundleView is used.
        std::span<const std::uint8_t> m = r.View(kMaxMessageBytes);
        if (r.Error() != DecodeError::None) break;
        // A bundle inside a bundle is refused, so unpacking never needs to recurse, and an empty
        // message has no kind byte to dispatch on. Other inner kinds are not checked here; each
        // message still has to go through its own decoder.
        if (m.empty() || m[0] == static_cast<std::uint8_t>(MessageKind::Bundle)) {
            r.Fail(DecodeError::BadValue);
            break;
        }
        out.push_back(m);
    }
}

}  // namespace

// Adds to the writer it is given instead of returning a buffer. It does not check the total size,
// so the caller has to stay within kMaxBundleBytes, or ReadKind will refuse the result at the
// other end. More than 255 messages in either list are cut off.
void EncodeBundle(const BundleHeader& header, std::span<const std::span<const std::uint8_t>> ordered,
                  std::span<const std::span<const std::uint8_t>> loose, ByteWriter& w) {
    w.U8(static_cast<std::uint8_t>(MessageKind::Bundle));
    w.U32(header.ack);
    w.U32(header.first);
    w.U32(header.after_reliable);
    WriteInner(w, ordered);
    WriteInner(w, loose);
}

DecodeError Decode(std::span<const std::uint8_t> bytes, BundleView& out) {
    ByteReader r(bytes);
    MessageKind kind{};
    // ReadKind takes the place of Begin here because Begin applies the smaller limit for single
    // messages.
    if (DecodeError e = ReadKind(bytes, kind); e != DecodeError::None) return e;
    if (kind != MessageKind::Bundle) return DecodeError::WrongKind;
    // Steps over the kind byte: ReadKind looked at the span itself, and the reader is still at the
    // start.
    r.U8();
    out.header.ack = r.U32();
    out.header.first = r.U32();
    out.header.after_reliable = r.U32();
    ReadInner(r, out.ordered);
    ReadInner(r, out.loose);
    return r.Finish();
}

// ---- client -> server ----

std::vector<std::uint8_t> Encode(const Hello& m) {
    ByteWriter w = Begin(MessageKind::Hello);
    w.U32(m.magic);
    w.U16(m.protocol);
    w.String(m.game_version);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, Hello& out) {
    ByteReader r = Begin(bytes, MessageKind::Hello);
    // With another protocol version this returns None and game_version keeps whatever it held
    // before the call.
    if (!ReadPreamble(r, out.magic, out.protocol)) return r.Error();
    out.game_version = r.String(kMaxVersionLength, Charset::Printable, false);
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const Probe& m) {
    ByteWriter w = Begin(MessageKind::Probe);
    w.U32(m.magic);
    w.U16(m.protocol);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, Probe& out) {
    ByteReader r = Begin(bytes, MessageKind::Probe);
    // For a peer of another version the result is None even if more bytes follow, because Finish
    // is not reached.
    if (!ReadPreamble(r, out.magic, out.protocol)) return r.Error();
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const Ping& m) {
    ByteWriter w = Begin(MessageKind::Ping);
    w.U32(m.stamp);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, Ping& out) {
    ByteReader r = Begin(bytes, MessageKind::Ping);
    out.stamp = r.U32();
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const JoinRandom& m) {
    ByteWriter w = Begin(MessageKind::JoinRandom);
    WriteProperties(w, m.expected);
    w.U8(m.expected_max_players);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, JoinRandom& out) {
    ByteReader r = Begin(bytes, MessageKind::JoinRandom);
    out.expected = ReadProperties(r);
    out.expected_max_players = r.U8();
    // Only the upper bound is checked, so 0 passes and reaches the caller.
    if (out.expected_max_players > kMaxRoomPlayers) r.Fail(DecodeError::BadValue);
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const CreateRoom& m) {
    ByteWriter w = Begin(MessageKind::CreateRoom);
    w.U8(m.max_players);
    WriteProperties(w, m.custom);
    WriteNames(w, m.lobby_properties);
    w.Boolean(m.visible);
    w.Boolean(m.open);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, CreateRoom& out) {
    ByteReader r = Begin(bytes, MessageKind::CreateRoom);
    out.max_players = r.U8();
    // The failure is only noted; the remaining reads still run and Finish reports it at the end.
    if (out.max_players > kMaxRoomPlayers) r.Fail(DecodeError::BadValue);
    out.custom = ReadProperties(r);
    // Checks the number and length of the names, not whether each one is also a key in custom.
    out.lobby_properties = ReadNames(r, kMaxLobbyProperties, kMaxPropertyKeyLength);
    out.visible = r.Boolean();
    out.open = r.Boolean();
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const CloseRoom&) { return Begin(MessageKind::CloseRoom).Take(); }

// The message is the kind byte alone, so one extra byte is enough to make it fail.
DecodeError Decode(std::span<const std::uint8_t> bytes, CloseRoom&) {
    ByteReader r = Begin(bytes, MessageKind::CloseRoom);
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const CreateObject& m) {
    ByteWriter w = Begin(MessageKind::CreateObject);
    w.I32(m.view_id);
    w.String(m.template_name);
    WritePose(w, m.position, m.rotation);
    w.U8(m.group);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, CreateObject& out) {
    ByteReader r = Begin(bytes, MessageKind::CreateObject);
    out.view_id = r.I32();
    out.template_name = ReadName(r);
    ReadPose(r, out.position, out.rotation);
    out.group = r.U8();
    return r.Finish();
}

// Method and arguments must stay next to each other, with the flag after them: RemoteCallView cuts
// them out as one piece for the relay.
std::vector<std::uint8_t> Encode(const RemoteCall& m) {
    ByteWriter w = Begin(MessageKind::RemoteCall);
    w.I32(m.view_id);
    w.String(m.method);
    WriteValues(w, m.args);
    w.Boolean(m.buffered);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, RemoteCall& out) {
    ByteReader r = Begin(bytes, MessageKind::RemoteCall);
    out.view_id = r.I32();
    out.method = ReadName(r);
    out.args = ReadValues(r);
    out.buffered = r.Boolean();
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const StateRecord& m) {
    ByteWriter w = Begin(MessageKind::StateRecord);
    w.I32(m.view_id);
    w.Bytes(m.data);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, StateRecord& out) {
    ByteReader r = Begin(bytes, MessageKind::StateRecord);
    out.view_id = r.I32();
    // Fills the message's own data, so the result can outlive the packet, unlike the
    // StateRecordView overload below. The content is not interpreted.
    out.data = r.Bytes(kMaxStateRecordBytes);
    return r.Finish();
}

// ---- server -> client ----

std::vector<std::uint8_t> Encode(const Welcome& m) {
    ByteWriter w = Begin(MessageKind::Welcome);
    w.U16(m.protocol);
    WriteNames(w, m.any_member_calls);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, Welcome& out) {
    ByteReader r = Begin(bytes, MessageKind::Welcome);
    // The version is passed on without comparing it with kProtocolVersion; that is left to the
    // caller.
    out.protocol = r.U16();
    out.any_member_calls = ReadNames(r, kMaxAnyMemberCalls, kMaxNameLength);
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const ProbeReply& m) {
    ByteWriter w = Begin(MessageKind::ProbeReply);
    w.U32(m.magic);
    w.U16(m.protocol);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, ProbeReply& out) {
    ByteReader r = Begin(bytes, MessageKind::ProbeReply);
    // Follows the same rule as Hello and Probe: None may also mean a reply from another version,
    // so the protocol field has to be checked.
    if (!ReadPreamble(r, out.magic, out.protocol)) return r.Error();
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const Pong& m) {
    ByteWriter w = Begin(MessageKind::Pong);
    w.U32(m.stamp);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, Pong& out) {
    ByteReader r = Begin(bytes, MessageKind::Pong);
    out.stamp = r.U32();
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const JoinRandomFailed& m) {
    ByteWriter w = Begin(MessageKind::JoinRandomFailed);
    w.String(m.reason);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, JoinRandomFailed& out) {
    ByteReader r = Begin(bytes, MessageKind::JoinRandomFailed);
    out.reason = ReadReason(r);
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const CreateRoomFailed& m) {
    ByteWriter w = Begin(MessageKind::CreateRoomFailed);
    w.String(m.reason);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, CreateRoomFailed& out) {
    ByteReader r = Begin(bytes, MessageKind::CreateRoomFailed);
    out.reason = ReadReason(r);
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const JoinedRoom& m) {
    ByteWriter w = Begin(MessageKind::JoinedRoom);
    w.String(m.room_name);
    w.I32(m.actor);
    w.I32(m.master_actor);
    w.U8(m.max_players);
    WriteProperties(w, m.custom);
    // The one-byte count allows 255 actors here, but the decoder refuses more than
    // kMaxRoomPlayers.
    std::uint8_t n = ClampCount(m.actors.size());
    w.U8(n);
    for (std::uint8_t i = 0; i < n; ++i) w.I32(m.actors[i]);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, JoinedRoom& out) {
    ByteReader r = Begin(bytes, MessageKind::JoinedRoom);
    out.room_name = ReadName(r);
    out.actor = r.I32();
    out.master_actor = r.I32();
    out.max_players = r.U8();
    if (out.max_players > kMaxRoomPlayers) r.Fail(DecodeError::BadValue);
    out.custom = ReadProperties(r);
    std::size_t n = r.Count(kMaxRoomPlayers);
    // Actors are appended one by one, so a reused message must be emptied first. The other fields
    // are simply overwritten.
    out.actors.clear();
    for (std::size_t i = 0; i < n && r.Error() == DecodeError::None; ++i) out.actors.push_back(r.I32());
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const PlayerEntered& m) {
    ByteWriter w = Begin(MessageKind::PlayerEntered);
    w.I32(m.actor);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, PlayerEntered& out) {
    ByteReader r = Begin(bytes, MessageKind::PlayerEntered);
    out.actor = r.I32();
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const PlayerLeft& m) {
    ByteWriter w = Begin(MessageKind::PlayerLeft);
    w.I32(m.actor);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, PlayerLeft& out) {
    ByteReader r = Begin(bytes, MessageKind::PlayerLeft);
    out.actor = r.I32();
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const MasterSwitched& m) {
    ByteWriter w = Begin(MessageKind::MasterSwitched);
    w.I32(m.actor);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, MasterSwitched& out) {
    ByteReader r = Begin(bytes, MessageKind::MasterSwitched);
    out.actor = r.I32();
    return r.Finish();
}

// Has the layout of CreateObject with the owner added after the view id.
std::vector<std::uint8_t> Encode(const ObjectCreated& m) {
    ByteWriter w = Begin(MessageKind::ObjectCreated);
    w.I32(m.view_id);
    w.I32(m.owner);
    w.String(m.template_name);
    WritePose(w, m.position, m.rotation);
    w.U8(m.group);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, ObjectCreated& out) {
    ByteReader r = Begin(bytes, MessageKind::ObjectCreated);
    out.view_id = r.I32();
    out.owner = r.I32();
    out.template_name = ReadName(r);
    ReadPose(r, out.position, out.rotation);
    out.group = r.U8();
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const ObjectDestroyed& m) {
    ByteWriter w = Begin(MessageKind::ObjectDestroyed);
    w.I32(m.view_id);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, ObjectDestroyed& out) {
    ByteReader r = Begin(bytes, MessageKind::ObjectDestroyed);
    out.view_id = r.I32();
    return r.Finish();
}

// EncodeRelayed for calls builds this same layout by hand, so a field added or moved here must be
// changed there as well.
std::vector<std::uint8_t> Encode(const RelayedCall& m) {
    ByteWriter w = Begin(MessageKind::RelayedCall);
    w.I32(m.sender);
    w.I32(m.view_id);
    w.String(m.method);
    WriteValues(w, m.args);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, RelayedCall& out) {
    ByteReader r = Begin(bytes, MessageKind::RelayedCall);
    out.sender = r.I32();
    out.view_id = r.I32();
    out.method = ReadName(r);
    out.args = ReadValues(r);
    return r.Finish();
}

// The same layout is also built by hand in EncodeRelayed for state records; keep the two in step.
std::vector<std::uint8_t> Encode(const RelayedState& m) {
    ByteWriter w = Begin(MessageKind::RelayedState);
    w.I32(m.sender);
    w.I32(m.view_id);
    w.Bytes(m.data);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, RelayedState& out) {
    ByteReader r = Begin(bytes, MessageKind::RelayedState);
    out.sender = r.I32();
    out.view_id = r.I32();
    out.data = r.Bytes(kMaxStateRecordBytes);
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const RequestRejected& m) {
    ByteWriter w = Begin(MessageKind::RequestRejected);
    w.U8(static_cast<std::uint8_t>(m.request));
    w.String(m.reason);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, RequestRejected& out) {
    ByteReader r = Begin(bytes, MessageKind::RequestRejected);
    std::uint8_t request = r.U8();
    // The request byte must itself be a known kind, or callers would hold an enum value that names
    // nothing. It is only judged if the read succeeded, as after a failed read the byte carries no
    // information.
    if (r.Error() == DecodeError::None && !KnownKind(request)) r.Fail(DecodeError::BadValue);
    out.request = static_cast<MessageKind>(request);
    out.reason = ReadReason(r);
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const JoinRoom& m) {
    ByteWriter w = Begin(MessageKind::JoinRoom);
    w.String(m.room_name);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, JoinRoom& out) {
    ByteReader r = Begin(bytes, MessageKind::JoinRoom);
    out.room_name = ReadName(r);
    return r.Finish();
}

std::vector<std::uint8_t> Encode(const Redirect& m) {
    ByteWriter w = Begin(MessageKind::Redirect);
    w.String(m.address);
    w.String(m.room_name);
    return w.Take();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, Redirect& out) {
    ByteReader r = Begin(bytes, MessageKind::Redirect);
    // Held to the length and character rules for names only; whether it is a usable address is not
    // tested here.
    out.address = ReadName(r);
    out.room_name = ReadName(r);
    return r.Finish();
}

// Applies the same checks as the StateRecord decoder, but data refers to the input bytes. Use or
// relay it before the buffer is released or reused.
DecodeError Decode(std::span<const std::uint8_t> bytes, StateRecordView& out) {
    ByteReader r = Begin(bytes, MessageKind::StateRecord);
    out.view_id = r.I32();
    out.data = r.View(kMaxStateRecordBytes);
    return r.Finish();
}

DecodeError Decode(std::span<const std::uint8_t> bytes, RemoteCallView& out) {
    ByteReader r = Begin(bytes, MessageKind::RemoteCall);
    out.view_id = r.I32();
    // Marks where the method begins, just after the kind byte and the four bytes of the view id,
    // so at position 5.
    std::size_t first = r.Position();
    out.method = r.StringView(kMaxNameLength, Charset::Printable, false);
    SkipValues(r);
    // Marks the end of the arguments. If method and arguments take 10 bytes, last is 15, the slice
    // covers bytes 5 to 14, and the buffered flag is byte 15.
    std::size_t last = r.Position();
    out.buffered = r.Boolean();
    DecodeError e = r.Finish();
    // The slice is taken only from a message that passed every check; after an error the positions
    // mean nothing, so an empty span is stored instead.
    out.method_and_args = e == DecodeError::None ? bytes.subspan(first, last - first) : std::span<const std::uint8_t>();
    return e;
}

// A state record is a view id and the data; its relayed form puts the sender before them.
void EncodeRelayed(std::int32_t sender, const StateRecordView& m, std::vector<std::uint8_t>& out) {
    // The vector is reused and replaced, so it must not be the buffer that the view points into.
    out.clear();
    out.push_back(static_cast<std::uint8_t>(MessageKind::RelayedState));
    PutI32(out, sender);
    PutI32(out, m.view_id);
    // The length goes out as 16 bits, low byte first: 300 becomes 2C 01. The cast would cut off
    // anything above 65535, so pass views from Decode, which holds data to kMaxStateRecordBytes.
    auto length = static_cast<std::uint16_t>(m.data.size());
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.insert(out.end(), m.data.begin(), m.data.end());
}

// The call's method and arguments go on as they came; the buffered flag stays with the relay.
void EncodeRelayed(std::int32_t sender, const RemoteCallView& m, std::vector<std::uint8_t>& out) {
    out.clear();
    out.push_back(static_cast<std::uint8_t>(MessageKind::RelayedCall));
    PutI32(out, sender);
    PutI32(out, m.view_id);
    // Copied without decoding again, which relies on the view having come from a successful
    // Decode. After a failed one the span is empty, and the receiver would get a call with no
    // method.
    out.insert(out.end(), m.method_and_args.begin(), m.method_and_args.end());
}

}  // namespace kestrune::rooms
