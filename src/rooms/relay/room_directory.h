// The room directory several relay nodes share: which node is alive at which address, and the open
// rooms of every version and lobby property, oldest first. The relay server tells it about its
// rooms and asks it where a random join or a new room should go; answers come later (TakeAnswers),
// so a slow directory never stalls the relay's service loop. Depends on wire_types.h.
#pragma once

#include "rooms/wire_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrune::rooms {

// What the directory keeps of an open room: enough to match a random join to it.
struct DirectoryRoom {
    std::string name;  // unique on its node
    std::string version;
    std::uint8_t max_players = 0;
    std::uint8_t free_slots = 0;
    Properties lobby;  // only the properties listed for the lobby: the ones joins may match on
};

enum class DirectoryAnswerKind : std::uint8_t { Local, Remote, None, Failed };

// Local / Remote: the room found; None: no room matched (after a CreateRoom with register_room,
// the new room is open in the directory now); Failed: the directory could not answer.
struct DirectoryAnswer {
    std::uint64_t ticket = 0;  // the JoinRandom or CreateRoom call it answers
    DirectoryAnswerKind kind = DirectoryAnswerKind::None;
    std::string address;  // Remote: the node's public host:port
    std::string room;     // Local or Remote: the room's name on its node
    std::string error;    // Failed: why (no secrets in it)
};

class RoomDirectory {
public:
    virtual ~RoomDirectory() = default;
    // Starts keeping this node alive in the directory.
    virtual void RegisterNode() = 0;
    // A room that random joins may land in now (created, or changed and still open).
    virtual void OpenRoom(const DirectoryRoom& room) = 0;
    // A room that random joins must no longer land in (full, closed or removed).
    virtual void CloseRoom(const std::string& name) = 0;
    // Takes a slot in the oldest matching open room of a live node, answered by TakeAnswers.
    virtual void JoinRandom(std::uint64_t ticket, const std::string& version, const Properties& expected,
                            std::uint8_t expected_max_players) = 0;
    // A new room of this node, its creator counted in `room.free_slots`, in one atomic step: takes a
    // slot in the oldest open room of a live node made like it (same version, maximum and lobby
    // properties) or, when there is none and `register_room` is set, opens `room`. Two creates at
    // the same instant on two nodes thus meet: the second finds the first.
    virtual void CreateRoom(std::uint64_t ticket, const DirectoryRoom& room, bool register_room) = 0;
    // The answers ready so far, in the order asked, and the directory's lines for the relay's log.
    virtual void TakeAnswers(std::vector<DirectoryAnswer>& out, std::vector<std::string>& log) = 0;
    // Clean shutdown: removes this node's rooms and its liveness key.
    virtual void Shutdown() = 0;
};

}  // namespace kestrune::rooms
