// The wire protocol: every message survives a round trip, the largest fit the message bound, and
// any cut, extension or bad value of a valid message is refused with the right error.
#include "rooms/protocol.h"
#include "rooms_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kestrune::rooms {
namespace {

// Tests the message codec with samples at the limits, with damaged bytes and with a second
// decoder. samples() pairs each encoded message with a decoder hidden behind a common signature,
// so the round-trip and truncation tests can loop over unrelated types. The forward-view test runs
// the full decode and the view decode on the same bytes and compares their errors and the relayed
// output. The bad-value test overwrites single fields at offsets worked out by hand, so a change
// to the wire layout has to be carried over to those offsets.
std::string text(std::size_t n, char c = 'k') { return std::string(n, c); }

// Every key is the same run of 'k' with a different last letter, so the keys stay distinct and
// ascending at exactly the maximum length. The values are 0xFF bytes, which must survive as they
// are.
Properties full_properties() {
    Properties p;
    for (std::size_t i = 0; i < kMaxProperties; ++i)
        p[text(kMaxPropertyKeyLength - 1) + static_cast<char>('a' + i)] = text(kMaxPropertyValueLength, '\xff');
    return p;
}

// The strings consist of NUL bytes, so a codec that stopped at a terminator instead of using the
// stored length would fail the round trip.
std::vector<Value> full_arguments() {
    std::vector<Value> args;
    for (std::size_t i = 0; i < kMaxArguments; ++i) args.emplace_back(text(kMaxStringArgumentLength, '\0'));
    return args;
}

// One sample of every message, at its largest where it has bounds, with its decoder.
struct Sample {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // Decodes the bytes as the sample's own message type. A decode that succeeds but yields
    // different content is reported as BadValue, so callers need to check only the returned error.
    std::function<DecodeError(std::span<const std::uint8_t>)> decode_and_compare;
};

template <class M>
Sample sample(const char* name, const M& m) {
    // The lambda keeps its own copy of m, because the messages passed in by samples() are
    // temporaries that are gone by the time a test decodes.
    return {name, Encode(m), [m](std::span<const std::uint8_t> b) {
                M out;
                DecodeError e = Decode(b, out);
                if (e == DecodeError::None && !(out == m)) return DecodeError::BadValue;
                return e;
            }};
}

std::vector<Sample> samples() {
    std::vector<std::string> names(kMaxAnyMemberCalls, text(kMaxNameLength));
    // 2,000,000 is 0x1E8480 and needs three bytes, so an actor number squeezed into 16 bits would
    // not compare equal.
    std::vector<std::int32_t> actors(kMaxRoomPlayers, 2'000'000);
    // RemoteCall appears twice: once with strings at their limit, and once with an int, a float, a
    // bool and a string, so that each of these value types is round-tripped. CreateRoomFailed has
    // an empty reason, which must decode, whereas an empty method name is refused in the bad-value
    // test. Samples must equal themselves, so a NaN cannot be used here.
    return {
        sample("Hello", Hello{kProtocolMagic, kProtocolVersion, text(kMaxVersionLength)}),
        sample("Probe", Probe{}),
        sample("Ping", Ping{0xFFFFFFFFu}),
        sample("JoinRandom", JoinRandom{full_properties(), 16}),
        sample("CreateRoom",
               CreateRoom{16, full_properties(),
                          std::vector<std::string>(kMaxLobbyProperties, text(kMaxPropertyKeyLength)), false, true}),
        sample("CloseRoom", CloseRoom{}),
        sample("CreateObject", CreateObject{1001, text(kMaxNameLength), {-3, 1.5f, 0}, {0, 0.7071f, 0, 0.7071f}, 0}),
        sample("RemoteCall", RemoteCall{1001, text(kMaxNameLength), full_arguments(), true}),
        sample("RemoteCallMixed",
               RemoteCall{5, "SetBoolAnimator", {std::int32_t{-7}, 2.5f, true, std::string("NiceBoy")}, false}),
        sample("StateRecord", StateRecord{1001, std::vector<std::uint8_t>(kMaxStateRecordBytes, 0xAB)}),
        sample("Welcome", Welcome{kProtocolVersion, names}),
        sample("ProbeReply", ProbeReply{}),
        sample("Pong", Pong{12345}),
        sample("JoinRandomFailed", JoinRandomFailed{text(kMaxReasonLength)}),
        sample("CreateRoomFailed", CreateRoomFailed{""}),
        sample("JoinedRoom", JoinedRoom{text(kMaxNameLength), 2'000'000, 1, 16, full_properties(), actors}),
        sample("PlayerEntered", PlayerEntered{2}),
        sample("PlayerLeft", PlayerLeft{-1}),
        sample("MasterSwitched", MasterSwitched{3}),
        sample("ObjectCreated", ObjectCreated{2001, 2, text(kMaxNameLength), {1, 2, 3}, {0, 0, 0, 1}, 0}),
        sample("ObjectDestroyed", ObjectDestroyed{2001}),
        sample("RelayedCall", RelayedCall{2, 1001, text(kMaxNameLength), full_arguments()}),
        sample("RelayedState", RelayedState{2, 2001, std::vector<std::uint8_t>(kMaxStateRecordBytes, 1)}),
        sample("RequestRejected", RequestRejected{MessageKind::RemoteCall, text(kMaxReasonLength)}),
        sample("JoinRoom", JoinRoom{text(kMaxNameLength)}),
        sample("Redirect", Redirect{"127.0.0.1:7778", text(kMaxNameLength)}),
    };
}

TEST(Protocol, EveryMessageRoundTripsAndTheLargestFitTheBound) {
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.name);
        EXPECT_LE(s.bytes.size(), kMaxMessageBytes);
        EXPECT_EQ(s.decode_and_compare(s.bytes), DecodeError::None);
        MessageKind kind{};
        // ReadKind must accept whatever Decode accepts, since a receiver needs the kind before it
        // can choose a decoder. The kind it returns is not compared here.
        EXPECT_EQ(ReadKind(s.bytes, kind), DecodeError::None);
    }
}

TEST(Protocol, EveryCutAndEveryExtraByteIsRefused) {
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.name);
        // Tries every proper prefix. Running out of bytes must be reported as Truncated wherever
        // the cut falls, even inside a length or a number, and only zero bytes count as Empty.
        for (std::size_t n = 0; n < s.bytes.size(); ++n) {
            DecodeError e = s.decode_and_compare(std::span<const std::uint8_t>(s.bytes.data(), n));
            EXPECT_EQ(e, n == 0 ? DecodeError::Empty : DecodeError::Truncated) << "cut at " << n;
        }
        // The appended byte leaves the message itself intact, so the decoder has to notice that
        // input remains after the last field.
        std::vector<std::uint8_t> longer = s.bytes;
        longer.push_back(0);
        EXPECT_EQ(s.decode_and_compare(longer), DecodeError::TrailingBytes);
    }
}

// The relay forwards state records and calls from views of the bytes: every cut, extra byte and
// changed byte of a sample must meet the same verdict as the full decode, and what the relay
// sends on must be exactly the relayed message built from the full decode.
TEST(Protocol, TheForwardViewsAgreeWithTheFullDecode) {
    const std::vector<std::vector<std::uint8_t>> messages = {
        Encode(RemoteCall{1001, text(kMaxNameLength), full_arguments(), true}),
        Encode(RemoteCall{5, "SetBoolAnimator", {std::int32_t{-7}, 2.5f, true, std::string("NiceBoy")}, false}),
        Encode(RemoteCall{-3, "SyncHP", {}, false}),
        Encode(StateRecord{1001, std::vector<std::uint8_t>(kMaxStateRecordBytes, 0xAB)}),
        Encode(StateRecord{7, {1, 2, 3}}),
        Encode(StateRecord{7, {}}),
    };
    constexpr std::int32_t kSender = 3;
    // The lambda returns nothing because ASSERT_EQ leaves the enclosing function with a plain
    // return. A failed assertion therefore ends only this one check, and the loops below go on to
    // the next input.
    auto check = [&](std::span<const std::uint8_t> b) {
        std::vector<std::uint8_t> relayed;
        // Empty and one-byte inputs take the RemoteCall branch whatever their kind. That still
        // tests something, as both RemoteCall decoders must give the same error for them.
        if (b.size() > 1 && b[0] == static_cast<std::uint8_t>(MessageKind::StateRecord)) {
            StateRecord full;
            StateRecordView view;
            DecodeError e = Decode(b, full);
            // Compares the exact error, not just success or failure, so both decoders have to run
            // their checks in an order that gives the same first complaint.
            ASSERT_EQ(Decode(b, view), e);
            if (e != DecodeError::None) return;
            EncodeRelayed(kSender, view, relayed);
            // The expected bytes come from the fully decoded message, so a view that points at the
            // wrong range shows up as a difference in the output.
            EXPECT_EQ(relayed, Encode(RelayedState{kSender, full.view_id, full.data}));
        } else {
            RemoteCall full;
            RemoteCallView view;
            DecodeError e = Decode(b, full);
            ASSERT_EQ(Decode(b, view), e);
            if (e != DecodeError::None) return;
            EXPECT_EQ(view.method, full.method);
            EXPECT_EQ(view.buffered, full.buffered);
            EncodeRelayed(kSender, view, relayed);
            EXPECT_EQ(relayed, Encode(RelayedCall{kSender, full.view_id, full.method, full.args}));
        }
    };
    for (const std::vector<std::uint8_t>& m : messages) {
        SCOPED_TRACE(std::to_string(m.size()) + " bytes of kind " + std::to_string(m[0]));
        check(m);
        for (std::size_t n = 0; n < m.size(); ++n) check(std::span<const std::uint8_t>(m.data(), n));
        std::vector<std::uint8_t> longer = m;
        longer.push_back(0);
        check(longer);
        // Starts at 1 to leave the kind byte alone, so a changed message still reaches the decoder
        // pair meant for it.
        for (std::size_t at = 1; at < m.size(); ++at) {
            // 0 and 1 are the valid bools, 0x7F and 0xFF push lengths and counts to extremes, and
            // the last value is a neighbour of the original, with 0xFF wrapping to 0. Some changes
            // leave the message valid, for example a different byte in the state data, and then
            // the relayed output is compared too.
            for (std::uint8_t v : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{0x7F}, std::uint8_t{0xFF},
                                   static_cast<std::uint8_t>(m[at] + 1)}) {
                // The copy stays alive until check returns, which the views need because they
                // refer to its bytes.
                std::vector<std::uint8_t> changed = m;
                changed[at] = v;
                check(changed);
            }
        }
    }
}

// Bytes of a message with one field changed, to show each check on its own.
struct BadCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
    // The one error the case must produce; being refused for another reason counts as a failure.
    DecodeError expected;
};

// Takes the bytes by value, so the source message stays intact and calls can be nested. at()
// throws on a wrong offset instead of writing past the end.
std::vector<std::uint8_t> patched(std::vector<std::uint8_t> b, std::size_t at, std::uint8_t value) {
    b.at(at) = value;
    return b;
}

TEST(Protocol, BadValuesAreRefusedWithTheirReason) {
    auto call = Encode(RemoteCall{1001, "SyncHP", {std::int32_t{1001}, 50.0f}, false});
    // kind, view id (4), name length (2) + "SyncHP" (6), count, tag, int (4), tag, float (4), buffered
    const std::size_t count_at = 1 + 4 + 2 + 6, first_tag = count_at + 1, float_at = first_tag + 1 + 4 + 1,
                      buffered_at = float_at + 4;
    auto nan_call = call;
    float nan = std::numeric_limits<float>::quiet_NaN();
    // Overwrites the encoded 50.0f and leaves its tag and all lengths valid, so only the check on
    // the number can refuse the message.
    std::memcpy(&nan_call[float_at], &nan, 4);
    // Encode writes the infinity as given; the refusal is expected from Decode.
    auto inf_object = Encode(CreateObject{1001, "Fighter", {INFINITY, 0, 0}, {}, 0});

    // kind, count, then key "a" at 4 and key "b" at 10 (each after a two-byte length).
    auto sorted = Encode(JoinRandom{{{"a", "1"}, {"b", "2"}}, 2});
    // Turns the keys a, b into b, a. The duplicate below turns them into a, a, and as both must be
    // refused, keys have to ascend strictly.
    auto unsorted = patched(patched(sorted, 4, 'b'), 10, 'a');
    auto duplicate = patched(sorted, 10, 'a');

    // The cases for too many arguments and for a long name change only the declared count or
    // length, so the bound is tested on the declared number and not on the content behind it.
    std::vector<BadCase> cases = {
        {"empty", {}, DecodeError::Empty},
        {"unknown kind", {0}, DecodeError::UnknownKind},
        {"unknown kind in the gap", {40, 0, 0, 0, 0}, DecodeError::UnknownKind},
        {"bool is 2", patched(call, buffered_at, 2), DecodeError::BadValue},
        {"unknown value tag", patched(call, first_tag, 9), DecodeError::BadValue},
        {"too many arguments", patched(call, count_at, kMaxArguments + 1), DecodeError::TooLong},
        {"NaN argument", nan_call, DecodeError::BadValue},
        {"infinite position", inf_object, DecodeError::BadValue},
        {"control character in a name", patched(call, 1 + 4 + 2, '\n'), DecodeError::BadValue},
        {"name longer than its bound", patched(call, 1 + 4, kMaxNameLength + 1), DecodeError::TooLong},
        {"empty name", Encode(RemoteCall{1001, "", {}, false}), DecodeError::BadValue},
        {"properties out of order", unsorted, DecodeError::BadValue},
        {"duplicate property key", duplicate, DecodeError::BadValue},
        {"room of 17 players", Encode(CreateRoom{17, {}, {}, true, true}), DecodeError::BadValue},
        {"hello without our magic", patched(Encode(Hello{kProtocolMagic, kProtocolVersion, "1.5"}), 1, 0),
         DecodeError::BadValue},
        {"message over the size bound", std::vector<std::uint8_t>(kMaxMessageBytes + 1, 1), DecodeError::TooLong},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // No case expects None, so a message whose kind has no branch below fails the comparison
        // instead of passing unnoticed.
        DecodeError e = DecodeError::None;
        MessageKind kind{};
        // ReadKind goes first because the decoder is chosen by kind. An input it refuses never
        // reaches a decoder, and its error is the result for that case.
        if (ReadKind(c.bytes, kind) != DecodeError::None) {
            e = ReadKind(c.bytes, kind);
        } else if (kind == MessageKind::RemoteCall) {
            RemoteCall m;
            e = Decode(c.bytes, m);
        } else if (kind == MessageKind::CreateObject) {
            CreateObject m;
            e = Decode(c.bytes, m);
        } else if (kind == MessageKind::JoinRandom) {
            JoinRandom m;
            e = Decode(c.bytes, m);
        } else if (kind == MessageKind::CreateRoom) {
            CreateRoom m;
            e = Decode(c.bytes, m);
        } else if (kind == MessageKind::Hello) {
            Hello m;
            e = Decode(c.bytes, m);
        }
        EXPECT_EQ(e, c.expected) << DecodeErrorName(e);
    }
}

TEST(Protocol, DecodingAsAnotherKindIsRefused) {
    auto ping = Encode(Ping{1});
    Pong pong;
    // The kind byte has to be checked before the payload is read, or a ping could be taken for a
    // pong.
    EXPECT_EQ(Decode(ping, pong), DecodeError::WrongKind);
}

TEST(Protocol, AHelloOfAnotherProtocolVersionStillNamesItsVersion) {
    // Whatever a later version puts after the preamble, the server can still say "mismatch".
    auto bytes = Encode(Hello{kProtocolMagic, kProtocolVersion + 1, "9.9"});
    // In a Hello of the current version an extra byte gives TrailingBytes, as the test of extra
    // bytes shows. With kProtocolVersion + 1 it has to be tolerated.
    bytes.push_back(0xEE);
    Hello m;
    ASSERT_EQ(Decode(bytes, m), DecodeError::None);
    // Decode succeeds on a foreign version and only reports it, so comparing it with
    // kProtocolVersion is left to the caller.
    EXPECT_EQ(m.protocol, kProtocolVersion + 1);
}

TEST(Protocol, StateRecordsAndPingsUseTheStateChannel) {
    EXPECT_EQ(ChannelOf(MessageKind::StateRecord), kStateChannel);
    EXPECT_EQ(ChannelOf(MessageKind::RelayedState), kStateChannel);
    EXPECT_EQ(ChannelOf(MessageKind::Ping), kStateChannel);
    // Calls and object creation must not move to the state channel: it may lose messages and drops
    // those overtaken by newer ones, so a call sent there could vanish.
    EXPECT_EQ(ChannelOf(MessageKind::RemoteCall), kReliableChannel);
    EXPECT_EQ(ChannelOf(MessageKind::CreateObject), kReliableChannel);
}

}  // namespace
}  // namespace kestrune::rooms
