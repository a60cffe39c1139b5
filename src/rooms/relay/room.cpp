// Matching and cache clean-up of one room.
// Depends on room.h.
#include "rooms/relay/room.h"

#include "rooms/protocol_limits.h"

#include <algorithm>

namespace kestrune::rooms {

// The cheap tests run first and the property search last. With max_players 4, an expected maximum
// of 4 or 0 passes and 6 fails; empty `expected` properties match whatever the room holds.
bool Room::Offers(const std::string& client_version, const Properties& expected,
                  std::uint8_t expected_max_players) const {
    if (!open || !visible || Full() || version != client_version) return false;
    if (next_actor > kMaxActorNumber) return false;  // actor numbers are never reused
    if (expected_max_players != 0 && expected_max_players != max_players) return false;
    for (const auto& [key, value] : expected) {
        // Only properties listed for the lobby are visible to matchmaking.
        if (std::find(lobby_properties.begin(), lobby_properties.end(), key) == lobby_properties.end()) return false;
        auto it = custom.find(key);
        if (it == custom.end() || it->second != value) return false;
    }
    return true;
}

const NetObject* Room::FindObject(std::int32_t view_id) const {
    // The list is sorted, so lower_bound lands on the id or its successor: looking for 5 among 3
    // and 8 stops at 8, which is not equal, so null. The pointer lasts until objects are next
    // added or removed.
    auto it = std::lower_bound(objects.begin(), objects.end(), view_id,
                               [](const NetObject& o, std::int32_t id) { return o.view_id < id; });
    return it != objects.end() && it->view_id == view_id ? &*it : nullptr;
}

void Room::AddObject(NetObject object) {
    auto it = std::lower_bound(objects.begin(), objects.end(), object.view_id,
                               [](const NetObject& o, std::int32_t id) { return o.view_id < id; });
    objects.insert(it, object);
}

void Room::DropCache(std::int32_t actor, const std::vector<std::int32_t>& destroyed) {
    auto gone = [&](const CacheEntry& e) {
        return e.sender == actor || std::find(destroyed.begin(), destroyed.end(), e.view_id) != destroyed.end();
    };
    // Bytes are subtracted before remove_if shuffles the entries. With entries of 40, 60 and 25
    // bytes and the second gone, cache_bytes falls from 125 to 65.
    for (const CacheEntry& e : cache)
        if (gone(e)) cache_bytes -= e.bytes.size();
    cache.erase(std::remove_if(cache.begin(), cache.end(), gone), cache.end());
}

}  // namespace kestrune::rooms
