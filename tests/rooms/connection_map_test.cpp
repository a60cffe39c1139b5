// The relay's id-to-link table against std::map: many inserts and erases of ids that crowd the
// same home slots (the erase must shift the entries after a hole back, or some go missing), and
// values that follow their id when erases move them.
#include "rooms/relay/connection_map.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace kestrune::rooms {
namespace {

TEST(ConnectionMap, AgreesWithAStdMapThroughGrowthAndErases) {
    // The relay's ids (a slot in the low 12 bits, a generation above), sequential ones (the
    // memory hub's) and ids that differ only in high bits.
    std::vector<ConnectionId> pool;
    for (ConnectionId slot = 0; slot < 300; ++slot) pool.push_back((1u << 12) | slot);
    for (ConnectionId id = 1; id <= 300; ++id) pool.push_back(id);
    for (ConnectionId g = 1; g <= 300; ++g) pool.push_back(g << 20);
    ConnectionMap<std::uint64_t> map;
    std::map<ConnectionId, std::uint64_t> expected;
    std::mt19937 random(7);
    for (int step = 0; step < 40'000; ++step) {
        ConnectionId id = pool[random() % pool.size()];
        if (random() % 3 == 0) {
            map.Erase(id);
            expected.erase(id);
        } else {
            map[id] = step;
            expected[id] = static_cast<std::uint64_t>(step);
        }
        if (step % 997 != 0) continue;
        ASSERT_EQ(map.Size(), expected.size()) << "step " << step;
        for (ConnectionId probe : pool) {
            auto it = expected.find(probe);
            std::uint64_t* found = map.Find(probe);
            ASSERT_EQ(found != nullptr, it != expected.end()) << "id " << probe << " at step " << step;
            if (found) {
                ASSERT_EQ(*found, it->second) << "id " << probe;
            }
        }
    }
}

TEST(ConnectionMap, AnEmptyMapFindsNothingAndErasesNothing) {
    ConnectionMap<int> map;
    EXPECT_EQ(map.Find(1), nullptr);
    map.Erase(1);
    EXPECT_EQ(map.Size(), 0u);
    map[0] = 5;  // 0 is an id like any other
    ASSERT_NE(map.Find(0), nullptr);
    EXPECT_EQ(*map.Find(0), 5);
}

}  // namespace
}  // namespace kestrune::rooms
