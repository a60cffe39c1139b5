// The room service's wire protocol: one kind byte, then the message's fields in a fixed order
// (little-endian fixed-width integers, finite 32-bit floats, u16-length-prefixed bounded strings,
// u8-counted bounded lists). Decoding any input returns an error or a message, never UB.
// Depends on byte_reader / byte_writer, wire_types.h and protocol_limits.h.
#pragma once

#include "rooms/byte_reader.h"
#include "rooms/byte_writer.h"
#include "rooms/protocol_limits.h"
#include "rooms/wire_types.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::rooms {

enum class MessageKind : std::uint8_t {
    // client -> server
    Hello = 1,
    Probe = 2,
    Ping = 3,
    JoinRandom = 4,
    CreateRoom = 5,
    CloseRoom = 6,
    CreateObject = 7,
    RemoteCall = 8,
    StateRecord = 9,
    // both ways
    Bundle = 10,
    // client -> server: the room a redirect named, on the node that holds it
    JoinRoom = 11,
    // server -> client
    Welcome = 64,
    ProbeReply = 65,
    Pong = 66,
    JoinRandomFailed = 67,
    CreateRoomFailed = 68,
    JoinedRoom = 69,
    PlayerEntered = 70,
    PlayerLeft = 71,
    MasterSwitched = 72,
    ObjectCreated = 73,
    ObjectDestroyed = 74,
    RelayedCall = 75,
    RelayedState = 76,
    RequestRejected = 77,
    Redirect = 78,
};

const char* MessageKindName(MessageKind kind);
// The channel a message of this kind must travel on (state records and pings: the state channel).
std::uint8_t ChannelOf(MessageKind kind);

// ---- client -> server ----
struct Hello {
    std::uint32_t magic = kProtocolMagic;
    std::uint16_t protocol = kProtocolVersion;
    std::string game_version;  // clients of different versions never meet
    friend bool operator==(const Hello&, const Hello&) = default;
};
// Asks "is this a relay?" without entering the service.
struct Probe {
    std::uint32_t magic = kProtocolMagic;
    std::uint16_t protocol = kProtocolVersion;
    friend bool operator==(const Probe&, const Probe&) = default;
};
struct Ping {
    std::uint32_t stamp = 0;  // the client's clock in ms, echoed back
    friend bool operator==(const Ping&, const Ping&) = default;
};
struct JoinRandom {
    Properties expected;
    std::uint8_t expected_max_players = 0;  // 0: any
    friend bool operator==(const JoinRandom&, const JoinRandom&) = default;
};
struct CreateRoom {
    std::uint8_t max_players = 0;  // 0: the server's limit
    Properties custom;
    std::vector<std::string> lobby_properties;  // the keys random joins may match on
    bool visible = true;
    bool open = true;
    friend bool operator==(const CreateRoom&, const CreateRoom&) = default;
};
struct CloseRoom {
    friend bool operator==(const CloseRoom&, const CloseRoom&) = default;
};
struct CreateObject {
    std::int32_t view_id = 0;
    std::string template_name;
    Vec3 position;
    Quat rotation;
    std::uint8_t group = 0;
    friend bool operator==(const CreateObject&, const CreateObject&) = default;
};
struct RemoteCall {
    std::int32_t view_id = 0;
    std::string method;
    std::vector<Value> args;
    bool buffered = false;
    friend bool operator==(const RemoteCall&, const RemoteCall&) = default;
};
struct StateRecord {
    std::int32_t view_id = 0;
    std::vector<std::uint8_t> data;
    friend bool operator==(const StateRecord&, const StateRecord&) = default;
};

// After a Redirect: the join the client was sent here for, by the room's name.
struct JoinRoom {
    std::string room_name;
    friend bool operator==(const JoinRoom&, const JoinRoom&) = default;
};

// ---- server -> client ----
struct Welcome {
    std::uint16_t protocol = kProtocolVersion;
    // Remote calls any member may send about any object of its room (the rest: owner only).
    std::vector<std::string> any_member_calls;
    friend bool operator==(const Welcome&, const Welcome&) = default;
};
struct ProbeReply {
    std::uint32_t magic = kProtocolMagic;
    std::uint16_t protocol = kProtocolVersion;
    friend bool operator==(const ProbeReply&, const ProbeReply&) = default;
};
struct Pong {
    std::uint32_t stamp = 0;
    friend bool operator==(const Pong&, const Pong&) = default;
};
struct JoinRandomFailed {
    std::string reason;
    friend bool operator==(const JoinRandomFailed&, const JoinRandomFailed&) = default;
};
struct CreateRoomFailed {
    std::string reason;
    friend bool operator==(const CreateRoomFailed&, const CreateRoomFailed&) = default;
};
struct JoinedRoom {
    std::string room_name;
    std::int32_t actor = 0;
    std::int32_t master_actor = 0;
    std::uint8_t max_players = 0;
    Properties custom;
    std::vector<std::int32_t> actors;  // every member in join order, this client included
    friend bool operator==(const JoinedRoom&, const JoinedRoom&) = default;
};
struct PlayerEntered {
    std::int32_t actor = 0;
    friend bool operator==(const PlayerEntered&, const PlayerEntered&) = default;
};
struct PlayerLeft {
    std::int32_t actor = 0;
    friend bool operator==(const PlayerLeft&, const PlayerLeft&) = default;
};
struct MasterSwitched {
    std::int32_t actor = 0;
    friend bool operator==(const MasterSwitched&, const MasterSwitched&) = default;
};
struct ObjectCreated {
    std::int32_t view_id = 0;
    std::int32_t owner = 0;
    std::string template_name;
    Vec3 position;
    Quat rotation;
    std::uint8_t group = 0;
    friend bool operator==(const ObjectCreated&, const ObjectCreated&) = default;
};
struct ObjectDestroyed {
    std::int32_t view_id = 0;
    friend bool operator==(const ObjectDestroyed&, const ObjectDestroyed&) = default;
};
struct RelayedCall {
    std::int32_t sender = 0;
    std::int32_t view_id = 0;
    std::string method;
    std::vector<Value> args;
    friend bool operator==(const RelayedCall&, const RelayedCall&) = default;
};
struct RelayedState {
    std::int32_t sender = 0;
    std::int32_t view_id = 0;
    std::vector<std::uint8_t> data;
    friend bool operator==(const RelayedState&, const RelayedState&) = default;
};
// A request the server refused without ending the connection (bad view id, not in a room, ...).
struct RequestRejected {
    MessageKind request = MessageKind::Hello;
    std::string reason;
    friend bool operator==(const RequestRejected&, const RequestRejected&) = default;
};

// The answer to a random join whose room lives on another relay node: connect to `address`
// (host:port) and join `room_name` there.
struct Redirect {
    std::string address;
    std::string room_name;
    friend bool operator==(const Redirect&, const Redirect&) = default;
};

// ---- both ways ----
// One datagram of a send tick: the messages that must arrive in order (numbered, sent again in every
// bundle until the other end acknowledges them) and the loose ones (state records, pings) that may
// be lost. `ack` says which ordered messages of the other end arrived, so acknowledgements ride on
// traffic instead of datagrams of their own.
struct BundleHeader {
    std::uint32_t ack = 0;    // every ordered message of the other end numbered below this arrived
    std::uint32_t first = 0;  // the number of the first ordered message here
    // Relay to client: how many messages the relay had sent on the reliable channel before these
    // ordered ones (a join's history goes there); the client reads them only after those.
    std::uint32_t after_reliable = 0;
    friend bool operator==(const BundleHeader&, const BundleHeader&) = default;
};
// A decoded bundle: views into the bytes it was decoded from, valid while they are.
struct BundleView {
    BundleHeader header;
    std::vector<std::span<const std::uint8_t>> ordered;
    std::vector<std::span<const std::uint8_t>> loose;
};

// Each inner message must be non-empty and no bundle itself; their own checks are the receiver's.
void EncodeBundle(const BundleHeader& header, std::span<const std::span<const std::uint8_t>> ordered,
                  std::span<const std::span<const std::uint8_t>> loose, ByteWriter& out);
DecodeError Decode(std::span<const std::uint8_t> bytes, BundleView& out);

// The kind byte of a message, checked to be a known kind.
DecodeError ReadKind(std::span<const std::uint8_t> bytes, MessageKind& kind);

// Encoders never fail; a string or list over its bound is cut to fit its length field, so the
// sender checks its input first (the client decodes what it encoded before sending).
std::vector<std::uint8_t> Encode(const Hello& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, Hello& out);
std::vector<std::uint8_t> Encode(const Probe& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, Probe& out);
std::vector<std::uint8_t> Encode(const Ping& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, Ping& out);
std::vector<std::uint8_t> Encode(const JoinRandom& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, JoinRandom& out);
std::vector<std::uint8_t> Encode(const CreateRoom& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, CreateRoom& out);
std::vector<std::uint8_t> Encode(const CloseRoom& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, CloseRoom& out);
std::vector<std::uint8_t> Encode(const CreateObject& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, CreateObject& out);
std::vector<std::uint8_t> Encode(const RemoteCall& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, RemoteCall& out);
std::vector<std::uint8_t> Encode(const StateRecord& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, StateRecord& out);
std::vector<std::uint8_t> Encode(const Welcome& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, Welcome& out);
std::vector<std::uint8_t> Encode(const ProbeReply& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, ProbeReply& out);
std::vector<std::uint8_t> Encode(const Pong& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, Pong& out);
std::vector<std::uint8_t> Encode(const JoinRandomFailed& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, JoinRandomFailed& out);
std::vector<std::uint8_t> Encode(const CreateRoomFailed& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, CreateRoomFailed& out);
std::vector<std::uint8_t> Encode(const JoinedRoom& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, JoinedRoom& out);
std::vector<std::uint8_t> Encode(const PlayerEntered& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, PlayerEntered& out);
std::vector<std::uint8_t> Encode(const PlayerLeft& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, PlayerLeft& out);
std::vector<std::uint8_t> Encode(const MasterSwitched& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, MasterSwitched& out);
std::vector<std::uint8_t> Encode(const ObjectCreated& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, ObjectCreated& out);
std::vector<std::uint8_t> Encode(const ObjectDestroyed& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, ObjectDestroyed& out);
std::vector<std::uint8_t> Encode(const RelayedCall& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, RelayedCall& out);
std::vector<std::uint8_t> Encode(const RelayedState& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, RelayedState& out);
std::vector<std::uint8_t> Encode(const RequestRejected& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, RequestRejected& out);
std::vector<std::uint8_t> Encode(const JoinRoom& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, JoinRoom& out);
std::vector<std::uint8_t> Encode(const Redirect& message);
DecodeError Decode(std::span<const std::uint8_t> bytes, Redirect& out);

// The relay's forward path: a state record and a remote call read with every check of their full
// decode but without copying (views into the message, valid while it is), and their relayed forms
// written from those views into a buffer whose capacity is kept. The bytes are those of
// Encode(RelayedState{...}) and Encode(RelayedCall{...}).
struct StateRecordView {
    std::int32_t view_id = 0;
    std::span<const std::uint8_t> data;
};
struct RemoteCallView {
    std::int32_t view_id = 0;
    std::string_view method;
    bool buffered = false;
    std::span<const std::uint8_t> method_and_args;  // as encoded
};
DecodeError Decode(std::span<const std::uint8_t> bytes, StateRecordView& out);
DecodeError Decode(std::span<const std::uint8_t> bytes, RemoteCallView& out);
void EncodeRelayed(std::int32_t sender, const StateRecordView& m, std::vector<std::uint8_t>& out);
void EncodeRelayed(std::int32_t sender, const RemoteCallView& m, std::vector<std::uint8_t>& out);

}  // namespace kestrune::rooms
