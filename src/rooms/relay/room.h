// One room of the relay: its options, members in join order, master client, network objects and
// the cache of object creations and buffered calls replayed to each joiner.
// Plain data with the few queries the room core needs. Depends on wire_types.h.
#pragma once

#include "rooms/wire_types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrune::rooms {

using ClientId = std::uint32_t;

struct Member {
    ClientId client = 0;
    std::int32_t actor = 0;
};

struct NetObject {
    std::int32_t view_id = 0;
    std::int32_t owner = 0;  // actor number of the creator
};

// One replayable message, already encoded as the joiner will receive it.
struct CacheEntry {
    std::int32_t sender = 0;   // actor that sent it
    std::int32_t view_id = 0;  // object it concerns
    std::vector<std::uint8_t> bytes;
};

struct Room {
    std::uint64_t serial = 0;  // creation order: serial matching walks rooms by it
    std::string name;
    std::string version;  // only clients of this version meet here
    std::uint8_t max_players = 0;
    Properties custom;
    std::vector<std::string> lobby_properties;
    bool visible = true;
    bool open = true;

    std::vector<Member> members;  // join order; the front one becomes master when the master leaves
    std::int32_t master_actor = 0;
    std::int32_t next_actor = 1;

    std::vector<NetObject> objects;  // by view id, ascending: a few, read for every record and call
    std::vector<CacheEntry> cache;   // in send order
    std::size_t cache_bytes = 0;

    bool Full() const { return members.size() >= max_players; }

    // The object with this view id, or null.
    const NetObject* FindObject(std::int32_t view_id) const;
    // Adds one whose view id is not in use yet.
    void AddObject(NetObject object);

    // A random join may land here: open, visible, not full, of the same version, the expected
    // maximum (0: any), and every expected property listed for the lobby with exactly that value.
    bool Offers(const std::string& client_version, const Properties& expected, std::uint8_t expected_max_players) const;

    // Removes the cache entries sent by `actor` and those about any of `destroyed`.
    void DropCache(std::int32_t actor, const std::vector<std::int32_t>& destroyed);
};

}  // namespace kestrune::rooms
