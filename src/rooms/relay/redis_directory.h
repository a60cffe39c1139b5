// The room directory in Redis, talked to from a worker thread of its own so the relay's service
// loop never waits on the network: requests are queued, answers collected by TakeAnswers.
// Keys: kestrune:node:<name> = public address, expiring unless refreshed (liveness);
// kestrune:room:<node>/<room> a hash of the room; kestrune:open:<version>[:<key>=<value>] sorted
// sets of open rooms by a directory-wide creation number (oldest first); kestrune:rooms:<node> the
// node's rooms, for its clean shutdown; kestrune:holds (by expiry) and kestrune:holds:<node>/<room>
// the slots joins took whose joiners have not arrived yet. Matching runs as one server-side script,
// so two nodes never hand out the same last slot, and a new room is matched against the open ones
// and registered in one step, so two created at the same instant meet.
// Depends on room_directory.h, hiredis.
#pragma once

#include "rooms/relay/room_directory.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

struct redisContext;

namespace kestrune::rooms {

struct RedisDirectorySettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 6379;
    std::string node_name;       // [A-Za-z0-9._-], 1..64
    std::string public_address;  // host:port clients are redirected to
    std::uint32_t liveness_ttl_ms = 3000;
    std::uint32_t refresh_ms = 1000;
    std::uint32_t command_timeout_ms = 1000;
    // How long a slot a random join took waits for its joiner to arrive before it is open again.
    std::uint32_t slot_hold_ms = 5000;
};

// Checks a redis://HOST:PORT address (no user or password: none goes on a command line);
// false with a message for the operator.
bool ParseRedisUrl(const std::string& url, std::string& host, std::uint16_t& port, std::string& error);
bool ValidNodeName(const std::string& name);

class RedisDirectory : public RoomDirectory {
public:
    explicit RedisDirectory(RedisDirectorySettings settings);
    // Without Shutdown() first, leaves the directory as a crashed node would: its rooms drop out
    // when its liveness key expires.
    ~RedisDirectory() override;
    RedisDirectory(const RedisDirectory&) = delete;
    RedisDirectory& operator=(const RedisDirectory&) = delete;

    void RegisterNode() override;
    void OpenRoom(const DirectoryRoom& room) override;
    void CloseRoom(const std::string& name) override;
    void JoinRandom(std::uint64_t ticket, const std::string& version, const Properties& expected,
                    std::uint8_t expected_max_players) override;
    void CreateRoom(std::uint64_t ticket, const DirectoryRoom& room, bool register_room) override;
    void TakeAnswers(std::vector<DirectoryAnswer>& out, std::vector<std::string>& log) override;
    void Shutdown() override;

private:
    struct OpenJob {
        DirectoryRoom room;
    };
    struct CloseJob {
        std::string name;
    };
    struct JoinJob {
        std::uint64_t ticket = 0;
        std::string version;
        Properties expected;
        std::uint8_t expected_max_players = 0;
    };
    struct CreateJob {
        std::uint64_t ticket = 0;
        DirectoryRoom room;
        bool register_room = false;
    };
    using Job = std::variant<OpenJob, CloseJob, JoinJob, CreateJob>;

    void Run();
    bool Connected();
    bool RefreshLiveness();
    bool Do(const Job& job);
    bool Eval(const char* script, const std::vector<std::string>& args, std::vector<std::string>* result);
    // What a join or create script's reply means for this node.
    DirectoryAnswer Answer(std::uint64_t ticket, bool ok, const std::vector<std::string>& found) const;
    void Fail(const std::string& what);
    void Log(const std::string& line);
    void CleanUp();

    RedisDirectorySettings settings_;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool registered_ = false;
    bool refresh_now_ = false;
    bool stopping_ = false;
    bool clean_up_ = false;
    std::vector<DirectoryAnswer> answers_;
    std::vector<std::string> log_;

    // Worker thread only.
    redisContext* redis_ = nullptr;
    bool was_down_ = false;
    bool registered_seen_ = false;
    std::map<std::string, DirectoryRoom> open_rooms_;  // published, to publish again after an outage
};

}  // namespace kestrune::rooms
