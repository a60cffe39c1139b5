// The in-memory network: delay, jitter that never reorders reliable traffic, loss and sequencing
// on the state channel, and the connection lifecycle with its codes.
#include "rooms/memory_hub.h"
#include "rooms/disconnect_cause.h"
#include "rooms/protocol_limits.h"
#include "rooms_printers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kestrune::rooms {
namespace {

// Runs a MemoryHub through one server and one client, in steps of one hub millisecond. Connected()
// opens the pair, and Ends::Step advances the hub and then services both ends into event lists
// that keep growing, so a test can look back over everything that arrived. number() packs a
// counter into a payload and numbers() unpacks it, which lets the tests judge order and loss by
// comparing integers.
struct Ends {
    std::unique_ptr<ServerTransport> server;
    std::unique_ptr<ClientTransport> client;
    ConnectionId id = 0;
    std::vector<TransportEvent> at_server, at_client;

    void Step(MemoryHub& hub) {
        hub.Advance(1);
        server->Service(0, at_server);
        client->Service(at_client);
        // at_server is not cleared between steps, so this rescans the whole list and id settles on
        // the newest Connected event. Until there is one, id stays 0.
        for (const auto& e : at_server)
            if (e.kind == TransportEventKind::Connected) id = e.connection;
    }
};

Ends Connected(MemoryHub& hub) {
    Ends ends;
    ends.server = hub.Listen();
    ends.client = hub.Connect("10.1.2.3");
    // Stops at the client's first event of whatever kind, or gives up after 200 ms with at_client
    // empty. A hub whose round trip takes longer would never look connected here.
    for (int i = 0; i < 200 && ends.at_client.empty(); ++i) ends.Step(hub);
    return ends;
}

// Reads three bytes from each message without checking its length, so tests that use it must send
// payloads made by number() on that channel.
std::vector<std::uint32_t> numbers(const std::vector<TransportEvent>& events, std::uint8_t channel) {
    std::vector<std::uint32_t> out;
    for (const auto& e : events)
        if (e.kind == TransportEventKind::Received && e.channel == channel)
            out.push_back(e.bytes[0] | (e.bytes[1] << 8) | (e.bytes[2] << 16));
    return out;
}

// Low byte first, 24 bits: 1999 is 0x07CF and becomes CF 07 00.
std::vector<std::uint8_t> number(std::uint32_t n) {
    return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16)};
}

TEST(MemoryHub, ConnectsWithTheGivenAddressAfterTheDelay) {
    MemoryHub hub({.one_way_delay_ms = 20});
    Ends ends = Connected(hub);
    ASSERT_EQ(ends.at_server.size(), 1u);
    EXPECT_EQ(ends.at_server[0].address, "10.1.2.3");
    ASSERT_EQ(ends.at_client.size(), 1u);
    EXPECT_EQ(ends.at_client[0].kind, TransportEventKind::Connected);
    EXPECT_EQ(hub.NowMs(), 40u);  // there and back
}

TEST(MemoryHub, JitterNeverReordersReliableMessages) {
    MemoryHub hub({.one_way_delay_ms = 10, .jitter_ms = 30, .seed = 7});
    Ends ends = Connected(hub);
    std::uint64_t sent_at = hub.NowMs();
    // All 200 leave at the same hub time, so their order on arrival would follow the jitter draws
    // if the hub did not hold it.
    for (std::uint32_t i = 0; i < 200; ++i) ends.client->Send(kReliableChannel, number(i));
    // 100 steps outlast the slowest delivery, 10 + 30 = 40 ms.
    for (int i = 0; i < 100; ++i) {
        ends.Step(hub);
        // Jitter may only add to the delay, so nothing is due in the first 10 ms.
        if (hub.NowMs() < sent_at + 10) {
            EXPECT_TRUE(numbers(ends.at_server, kReliableChannel).empty());
        }
    }
    std::vector<std::uint32_t> got = numbers(ends.at_server, kReliableChannel);
    ASSERT_EQ(got.size(), 200u);
    for (std::uint32_t i = 0; i < 200; ++i) EXPECT_EQ(got[i], i);
}

TEST(MemoryHub, StateMessagesAreLostAtTheSetRateAndNeverArriveOlderThanTheLast) {
    auto run = [](std::uint32_t seed) {
        MemoryHub hub({.one_way_delay_ms = 5, .jitter_ms = 20, .state_loss = 0.25, .seed = seed});
        Ends ends = Connected(hub);
        for (std::uint32_t i = 0; i < 2000; ++i) {
            // One message per millisecond with up to 20 ms of jitter lets later messages overtake
            // earlier ones.
            ends.server->Send(ends.id, kStateChannel, number(i));
            ends.Step(hub);
        }
        // The last message needs at most 5 + 20 = 25 ms, so 50 steps empty the hub before
        // counting.
        for (int i = 0; i < 50; ++i) ends.Step(hub);
        return numbers(ends.at_client, kStateChannel);
    };
    std::vector<std::uint32_t> got = run(3);
    for (std::size_t i = 1; i < got.size(); ++i) ASSERT_LT(got[i - 1], got[i]);
    // 25% lost, and jitter drops some that arrive behind a newer one: well under 1500 get through.
    EXPECT_GT(got.size(), 500u);
    EXPECT_LT(got.size(), 1500u);
    EXPECT_EQ(run(3), got);  // the same seed, the same draws
}

TEST(MemoryHub, ConnectionEndsCarryTheirCodes) {
    MemoryHub hub;
    auto lonely = hub.Connect();
    std::vector<TransportEvent> events;
    hub.Advance(1);
    lonely->Service(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, TransportEventKind::Disconnected);  // nobody listening

    Ends ends = Connected(hub);
    ends.client->Disconnect(42);
    ends.Step(hub);
    ASSERT_EQ(ends.at_server.back().kind, TransportEventKind::Disconnected);
    EXPECT_EQ(ends.at_server.back().code, 42u);

    auto second = hub.Connect();
    std::vector<TransportEvent> at_second;
    // Ends::Step would service the first client, which has already disconnected, so this loop
    // services the server and the second client itself.
    for (int i = 0; i < 5; ++i) {
        hub.Advance(1);
        ends.server->Service(0, ends.at_server);
        second->Service(at_second);
    }
    ends.server.reset();  // the server goes away
    hub.Advance(1);
    second->Service(at_second);
    ASSERT_EQ(at_second.back().kind, TransportEventKind::Disconnected);
    EXPECT_EQ(at_second.back().code, static_cast<std::uint32_t>(DisconnectCause::ServerShutdown));
    EXPECT_EQ(hub.InFlight(), 0u);
}

}  // namespace
}  // namespace kestrune::rooms
