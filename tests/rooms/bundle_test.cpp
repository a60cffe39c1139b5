// Bundles between the client and the relay: calls stay reliable and in order over a network that
// loses and reorders datagrams (a bundle past a gap waits for the resend), and a bundle that
// breaks the numbering ends its sender.
#include "rooms_harness.h"

#include <gtest/gtest.h>

namespace kestrune::rooms::testing {
namespace {

const std::string kKey = "KestruneTypeGame0SizeRoom2";

std::vector<std::int32_t> call_numbers(const Peer& p) {
    std::vector<std::int32_t> out;
    for (const Event& e : p.events)
        if (e.kind == EventKind::RemoteCall && e.args.size() == 2) out.push_back(std::get<std::int32_t>(e.args[1]));
    return out;
}

TEST(Bundles, CallsArriveAllAndInOrderBothWaysOverALossyJitteryNetwork) {
    TestNet n(Net::Memory, {}, MemoryNetwork{.one_way_delay_ms = 15, .jitter_ms = 20, .state_loss = 0.3, .seed = 3});
    Peer& a = n.Connected();
    Peer& b = n.Connected();
    ASSERT_TRUE(n.EnterRoom(a, kKey));
    ASSERT_TRUE(n.EnterRoom(b, kKey));
    std::int32_t fa = a.client.CreateObject("FighterOnline0", {}, {});
    std::int32_t fb = b.client.CreateObject("FighterOnline1", {}, {});
    ASSERT_TRUE(
        n.RunUntil([&] { return a.Count(EventKind::ObjectCreated) == 1 && b.Count(EventKind::ObjectCreated) == 1; }));
    // A frame loop: a few calls and a state record each 16 ms, one flush after them.
    constexpr int kCalls = 300;
    for (int i = 0; i < kCalls; i += 3) {
        for (int k = i; k < i + 3; ++k) {
            ASSERT_TRUE(a.client.Call(fa, "SetBoolAnimator", {fa, std::int32_t{k}}, false));
            ASSERT_TRUE(b.client.Call(fb, "SetBoolAnimator", {fb, std::int32_t{k}}, false));
        }
        a.client.SendState(fa, std::vector<std::uint8_t>{1});
        b.client.SendState(fb, std::vector<std::uint8_t>{2});
        a.client.Flush();
        b.client.Flush();
        for (int ms = 0; ms < 16; ++ms) n.Step();
    }
    ASSERT_TRUE(
        n.RunUntil([&] { return call_numbers(a).size() >= kCalls && call_numbers(b).size() >= kCalls; }, 10000));
    std::vector<std::int32_t> expected;
    for (int k = 0; k < kCalls; ++k) expected.push_back(k);
    EXPECT_EQ(call_numbers(b), expected);
    EXPECT_EQ(call_numbers(a), expected);
    EXPECT_GT(b.Count(EventKind::StateRecord), 0u);
    EXPECT_LT(b.Count(EventKind::StateRecord), static_cast<std::size_t>(kCalls / 3));  // some were lost
}

// A raw connection that speaks in bundles: each case sends one bad bundle after the hello.
TEST(Bundles, ABundleThatBreaksTheNumberingEndsItsSender) {
    struct Case {
        const char* name;
        BundleHeader header;
        bool nested;
        DisconnectCause cause;
    };
    const Case cases[] = {
        {"acknowledges what was never sent", {.ack = 50, .first = 1}, false, DisconnectCause::ProtocolViolation},
        {"holds a bundle", {.ack = 0, .first = 1}, true, DisconnectCause::MalformedMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestNet n(Net::Memory);
        RawPeer& r = n.AddRaw();
        ASSERT_TRUE(n.RunUntil([&] { return r.connected; }));
        auto send = [&](const BundleHeader& h, std::vector<std::uint8_t> inner) {
            std::span<const std::uint8_t> one(inner);
            ByteWriter w;
            EncodeBundle(h, std::span(&one, 1), {}, w);
            r.Send(w.Take(), kStateChannel);
        };
        send({}, Encode(Hello{kProtocolMagic, kProtocolVersion, "1.5"}));
        ASSERT_TRUE(n.RunUntil([&] { return !r.received.empty(); }));
        send(c.header, c.nested ? std::vector<std::uint8_t>{static_cast<std::uint8_t>(MessageKind::Bundle), 0}
                                : Encode(CloseRoom{}));
        ASSERT_TRUE(n.RunUntil([&] { return r.disconnected; }));
        EXPECT_EQ(r.code, static_cast<std::uint32_t>(c.cause));
    }
}

}  // namespace
}  // namespace kestrune::rooms::testing
