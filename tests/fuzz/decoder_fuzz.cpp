// libFuzzer target: any bytes through every message decoder. A decoder must return an error or a
// message; a message it accepts must encode back to exactly the same bytes (one encoding per
// message), except a hello or probe of another protocol version, which decodes to its preamble;
// the relay's forward views agree with the full decoders.
#include "rooms/protocol.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

using namespace kestrune::rooms;

template <class M>
void check(std::span<const std::uint8_t> bytes) {
    M m;
    if (Decode(bytes, m) != DecodeError::None) return;
    std::vector<std::uint8_t> again = Encode(m);
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) std::abort();
}

template <class M>
void check_versioned(std::span<const std::uint8_t> bytes) {
    M m;
    if (Decode(bytes, m) != DecodeError::None || m.protocol != kProtocolVersion) return;
    std::vector<std::uint8_t> again = Encode(m);
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) std::abort();
}

// A bundle re-encoded from its views is the same bytes.
void check_bundle(std::span<const std::uint8_t> bytes) {
    BundleView view;
    if (Decode(bytes, view) != DecodeError::None) return;
    ByteWriter w;
    EncodeBundle(view.header, view.ordered, view.loose, w);
    std::span<const std::uint8_t> again = w.Written();
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) std::abort();
}

// The relay's forward views take exactly what the full decoders take, and what it sends on from
// them is the relayed message built from the full decode.
void check_forward_views(std::span<const std::uint8_t> bytes) {
    StateRecord state;
    StateRecordView state_view;
    DecodeError e = Decode(bytes, state);
    if (Decode(bytes, state_view) != e) std::abort();
    std::vector<std::uint8_t> relayed;
    if (e == DecodeError::None) {
        EncodeRelayed(9, state_view, relayed);
        if (relayed != Encode(RelayedState{9, state.view_id, state.data})) std::abort();
    }
    RemoteCall call;
    RemoteCallView call_view;
    e = Decode(bytes, call);
    if (Decode(bytes, call_view) != e) std::abort();
    if (e == DecodeError::None) {
        EncodeRelayed(9, call_view, relayed);
        if (call_view.method != call.method || call_view.buffered != call.buffered ||
            relayed != Encode(RelayedCall{9, call.view_id, call.method, call.args}))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    MessageKind kind{};
    DecodeError e = ReadKind(bytes, kind);
    // Every decoder sees every input: a decoder given another kind must refuse it cleanly.
    check_versioned<Hello>(bytes);
    check_versioned<Probe>(bytes);
    check<Ping>(bytes);
    check<JoinRandom>(bytes);
    check<CreateRoom>(bytes);
    check<CloseRoom>(bytes);
    check<CreateObject>(bytes);
    check<RemoteCall>(bytes);
    check<StateRecord>(bytes);
    check_forward_views(bytes);
    check<Welcome>(bytes);
    check_versioned<ProbeReply>(bytes);
    check<Pong>(bytes);
    check<JoinRandomFailed>(bytes);
    check<CreateRoomFailed>(bytes);
    check<JoinedRoom>(bytes);
    check<PlayerEntered>(bytes);
    check<PlayerLeft>(bytes);
    check<MasterSwitched>(bytes);
    check<ObjectCreated>(bytes);
    check<ObjectDestroyed>(bytes);
    check<RelayedCall>(bytes);
    check<RelayedState>(bytes);
    check<RequestRejected>(bytes);
    check<JoinRoom>(bytes);
    check<Redirect>(bytes);
    check_bundle(bytes);
    if (e == DecodeError::None) (void)MessageKindName(kind);
    return 0;
}
