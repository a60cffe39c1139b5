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

// Calls wait for the measured round trip before they go again: on a path slower than the resend
// time (an overloaded relay, a long link) a resend every 100 ms would send every unacknowledged
// call again and again, more load for what is already late. A call that is really lost still goes
// again once the measured time has passed.
TEST(Bundles, ResendsWaitForTheMeasuredRoundTrip) {
    constexpr std::uint64_t kOneWayMs = 150;
    BundleLink a, b;
    std::vector<std::vector<std::uint8_t>> a_sent;
    auto flush_a = [&](std::uint64_t now) {
        a.Flush(now, 0,
                [&](std::span<const std::uint8_t> bundle) { a_sent.emplace_back(bundle.begin(), bundle.end()); });
    };
    // Delivers a bundle to `to`, and returns what `to` sends back at `reply_ms`.
    auto deliver = [](BundleLink& to, const std::vector<std::uint8_t>& bundle, std::uint64_t at_ms,
                      std::uint64_t reply_ms) {
        BundleView view;
        EXPECT_EQ(Decode(bundle, view), DecodeError::None);
        std::string error;
        EXPECT_TRUE(to.Receive(
            view, at_ms, true, [](bool, std::span<const std::uint8_t>) {}, error))
            << error;
        std::vector<std::uint8_t> reply;
        to.Flush(reply_ms, 0, [&](std::span<const std::uint8_t> r) { reply.assign(r.begin(), r.end()); });
        return reply;
    };
    std::vector<std::uint8_t> call = Encode(CloseRoom{});

    // A first call, acknowledged a round trip (and the other end's acknowledgement delay) later.
    ASSERT_TRUE(a.QueueOrdered(call));
    flush_a(0);
    ASSERT_EQ(a_sent.size(), 1u);
    std::vector<std::uint8_t> ack = deliver(b, a_sent[0], kOneWayMs, kOneWayMs + 40);
    ASSERT_FALSE(ack.empty());
    deliver(a, ack, 2 * kOneWayMs + 40, 2 * kOneWayMs + 40);
    EXPECT_EQ(a.PendingCount(), 0u);

    // The next call, lost: nothing goes again at the old 100 ms, it does once the round trip passed.
    a_sent.clear();
    ASSERT_TRUE(a.QueueOrdered(call));
    flush_a(1000);
    ASSERT_EQ(a_sent.size(), 1u);
    for (std::uint64_t t = 1000; t <= 1000 + 2 * kOneWayMs + 40; t += 10) flush_a(t);
    EXPECT_EQ(a_sent.size(), 1u) << "resent before an acknowledgement could have come";
    for (std::uint64_t t = 1000; t <= 1000 + BundleLinkSettings{}.max_resend_ms && a_sent.size() == 1; t += 10)
        flush_a(t);
    EXPECT_EQ(a_sent.size(), 2u) << "a lost call is not sent again within the longest resend time";
    EXPECT_EQ(a.PendingCount(), 1u);
}

}  // namespace
}  // namespace kestrune::rooms::testing
