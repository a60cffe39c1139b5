// Bounds of the room service's wire protocol: every string, list and message is checked against
// these on both ends. Shared by the encoder, the decoder, the room core and both transports.
// Depends on nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrune::rooms {

// 2: the client and the relay talk in bundles (one datagram a send tick, acknowledgements inside).
// 3: ordered messages go once and again only after a retransmit timeout; a bundle past a gap in
// the numbering is no longer a protocol error.
inline constexpr std::uint16_t kProtocolVersion = 3;
// "KSTR" read as a little-endian 32-bit word: a hello or probe without it is not one of ours.
inline constexpr std::uint32_t kProtocolMagic = 0x5254534Bu;

// Channel 0 is reliable and ordered (control, object creations, remote calls); channel 1 is
// unreliable and sequenced (state records and pings: an older record is never delivered after a
// newer one).
inline constexpr std::uint8_t kReliableChannel = 0;
inline constexpr std::uint8_t kStateChannel = 1;
inline constexpr std::size_t kChannelCount = 2;

inline constexpr std::size_t kMaxMessageBytes = 4096;
// A bundle carries one message of the largest size at least, with its framing and some state.
inline constexpr std::size_t kMaxBundleBytes = 2 * kMaxMessageBytes;
inline constexpr std::size_t kMaxVersionLength = 32;
inline constexpr std::size_t kMaxNameLength = 64;  // method, template and room names
inline constexpr std::size_t kMaxReasonLength = 128;
inline constexpr std::size_t kMaxPropertyKeyLength = 32;
inline constexpr std::size_t kMaxPropertyValueLength = 64;
inline constexpr std::size_t kMaxProperties = 8;
inline constexpr std::size_t kMaxLobbyProperties = 8;
inline constexpr std::size_t kMaxArguments = 16;
inline constexpr std::size_t kMaxStringArgumentLength = 128;
inline constexpr std::size_t kMaxStateRecordBytes = 256;
inline constexpr std::size_t kMaxRoomPlayers = 16;
inline constexpr std::size_t kMaxAnyMemberCalls = 16;

// View ids: actor number x 1000 + n with n in 1..999. Actor 0 is the scene: ids 1..999 name
// scene objects, which every client has from its own scene.
inline constexpr std::int32_t kViewIdsPerActor = 1000;
inline constexpr std::int32_t kMaxActorNumber = 2'000'000;

inline constexpr bool IsSceneView(std::int32_t view_id) { return view_id > 0 && view_id < kViewIdsPerActor; }
inline constexpr std::int32_t ActorOfView(std::int32_t view_id) { return view_id / kViewIdsPerActor; }

}  // namespace kestrune::rooms
