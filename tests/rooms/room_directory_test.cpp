// Several relay nodes in one process sharing a room directory in a redis-server of the test's own
// (on a free loopback port, nothing saved): players who reach different nodes meet, also when both
// make a room at the same instant; the oldest open room is taken first, a dead node's rooms drop
// out, a clean stop removes a node's rooms, and without redis a node matches its own rooms.
#include "rooms/client.h"
#include "rooms/relay/redis_directory.h"
#include "rooms/relay/relay_runner.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace kestrune::rooms::testing {
namespace {

const std::string kKey = "KestruneTypeGame0SizeRoom2";
const std::string kOpenSet = "kestrune:open:1.5:" + kKey + "=" + kKey;

std::uint16_t FreeTcpPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    std::uint16_t port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0) close(fd);
    return port;
}

// A redis-server child bound to 127.0.0.1, stopped with the object.
class RedisServer {
public:
    static bool Installed() { return std::system("command -v redis-server >/dev/null 2>&1") == 0; }

    bool Start() {
        port_ = FreeTcpPort();
        if (port_ == 0) return false;
        std::string port = std::to_string(port_);
        const char* argv[] = {"redis-server", "--port", port.c_str(),  "--bind", "127.0.0.1", "--save", "",
                              "--appendonly", "no",     "--daemonize", "no",     nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        int e = posix_spawnp(&pid_, "redis-server", &files, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&files);
        if (e != 0) {
            pid_ = -1;
            return false;
        }
        for (int i = 0; i < 300; ++i) {
            timeval tv{0, 200'000};
            context_ = redisConnectWithTimeout("127.0.0.1", port_, tv);
            if (context_ && !context_->err) return true;
            if (context_) redisFree(context_);
            context_ = nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    ~RedisServer() {
        if (context_) redisFree(context_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }

    std::uint16_t Port() const { return port_; }

    long long Integer(const std::vector<std::string>& command) {
        std::vector<const char*> argv;
        std::vector<std::size_t> lens;
        for (const std::string& s : command) {
            argv.push_back(s.data());
            lens.push_back(s.size());
        }
        auto* r = static_cast<redisReply*>(
            redisCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lens.data()));
        long long value = r && r->type == REDIS_REPLY_INTEGER ? r->integer : -1;
        if (r) freeReplyObject(r);
        return value;
    }

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    redisContext* context_ = nullptr;
};

struct Player {
    Client client;
    std::vector<Event> events;
    std::size_t Count(EventKind kind) const {
        std::size_t n = 0;
        for (const Event& e : events) n += e.kind == kind;
        return n;
    }
};

class DirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RedisServer::Installed()) GTEST_SKIP() << "redis-server is not installed (Debian package redis-server)";
        ASSERT_TRUE(redis_.Start()) << "cannot start redis-server on a free port";
    }

    RedisDirectorySettings Directory(const std::string& node = "") const {
        RedisDirectorySettings d;
        d.port = redis_.Port();
        d.node_name = node;
        return d;
    }

    // Node "ghost" opens room-1 and is gone without a word, as a crashed node would: returns once its
    // liveness key has run out, its room left behind in the directory.
    void LeaveACrashedNodesRoom(std::uint32_t liveness_ttl_ms, std::uint32_t refresh_ms) {
        {
            RedisDirectorySettings settings = Directory("ghost");
            settings.public_address = "127.0.0.1:9";
            settings.liveness_ttl_ms = liveness_ttl_ms;
            settings.refresh_ms = refresh_ms;
            RedisDirectory ghost(settings);
            ghost.RegisterNode();
            ghost.OpenRoom({"room-1", "1.5", 2, 1, {{kKey, kKey}}});
            ASSERT_TRUE(OpenRooms(1));
        }
        ASSERT_TRUE(Until([&] { return redis_.Integer({"EXISTS", "kestrune:node:ghost"}) == 0; }));
    }

    // `redis_port`: where the node looks for the directory (0: the test's redis-server).
    std::unique_ptr<RelayRunner> Node(std::uint16_t redis_port = 0) {
        RelayOptions options;
        options.port = 0;
        options.directory = Directory();
        if (redis_port != 0) options.directory->port = redis_port;
        // Every player of a test comes from 127.0.0.1, many in a second.
        options.core.max_clients_per_address = 1000;
        options.connect_guard.connects_per_second = 1000;
        options.connect_guard.connect_burst = 1000;
        auto node = std::make_unique<RelayRunner>();
        EXPECT_TRUE(node->Start(options)) << node->Error();
        return node;
    }

    Player& Connected(const RelayRunner& node) {
        players_.push_back(std::make_unique<Player>());
        Player& p = *players_.back();
        EXPECT_TRUE(p.client.Connect("127.0.0.1:" + std::to_string(node.Port()), "1.5"));
        EXPECT_TRUE(Until([&] { return p.client.IsConnected(); }));
        return p;
    }

    bool Until(const std::function<bool()>& done, int limit_ms = 4000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            for (auto& p : players_) {
                std::vector<Event> events = p->client.Poll();
                p->events.insert(p->events.end(), events.begin(), events.end());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    static RoomOptions Options(const std::string& key = kKey) {
        RoomOptions options;
        options.max_players = 2;
        options.custom = {{key, key}};
        options.lobby_properties = {key};
        return options;
    }

    void Create(Player& p) {
        ASSERT_TRUE(p.client.CreateRoom(Options()));
        ASSERT_TRUE(Until([&] { return p.client.InRoom(); }));
    }

    // What a directory answers next.
    DirectoryAnswer Answer(RedisDirectory& directory) {
        std::vector<DirectoryAnswer> answers;
        std::vector<std::string> log;
        EXPECT_TRUE(Until([&] {
            directory.TakeAnswers(answers, log);
            return !answers.empty();
        })) << "no answer";
        return answers.empty() ? DirectoryAnswer{} : answers.front();
    }

    // The game's matchmaking: a random join, or a room of its own when none matches.
    void Enter(Player& p) {
        std::size_t failed = p.Count(EventKind::JoinRandomFailed);
        ASSERT_TRUE(p.client.JoinRandomRoom({{kKey, kKey}}, 2));
        ASSERT_TRUE(Until([&] { return p.client.InRoom() || p.Count(EventKind::JoinRandomFailed) > failed; }));
        if (!p.client.InRoom()) Create(p);
    }

    bool OpenRooms(long long n) {
        return Until([&] { return redis_.Integer({"ZCARD", kOpenSet}) == n; });
    }

    RedisServer redis_;
    std::vector<std::unique_ptr<Player>> players_;
};

TEST_F(DirectoryTest, PlayersOnDifferentNodesMeetInOneRoom) {
    auto a = Node(), b = Node();
    Player& first = Connected(*b);
    Create(first);
    ASSERT_TRUE(OpenRooms(1));

    // Reaches A and asks for a room like B's open one: sent there, seen as one join.
    Player& second = Connected(*a);
    Create(second);
    ASSERT_TRUE(Until([&] { return first.Count(EventKind::PlayerEntered) == 1; }));
    EXPECT_EQ(second.client.Players().size(), 2u);
    EXPECT_EQ(second.client.RoomName(), first.client.RoomName());
    EXPECT_EQ(second.Count(EventKind::Connected), 1u);
    EXPECT_EQ(second.Count(EventKind::JoinedRoom), 1u);
    EXPECT_EQ(second.Count(EventKind::Disconnected) + second.Count(EventKind::CreateRoomFailed), 0u);

    // Full: out of the directory, and the next player makes a room, which a random join on the
    // other node finds.
    EXPECT_TRUE(OpenRooms(0));
    Player& third = Connected(*a);
    Enter(third);
    EXPECT_EQ(third.Count(EventKind::JoinRandomFailed), 1u);
    EXPECT_TRUE(OpenRooms(1));
    Player& fourth = Connected(*b);
    Enter(fourth);
    ASSERT_TRUE(Until([&] { return third.Count(EventKind::PlayerEntered) == 1; }));
    EXPECT_EQ(fourth.Count(EventKind::JoinRandomFailed), 0u);
    EXPECT_TRUE(OpenRooms(0));

    // A room that empties leaves the directory; one a member left is open again.
    first.client.Disconnect();
    EXPECT_TRUE(OpenRooms(1));
}

// Both find no open room and both make one at the same instant, each on its node: the directory
// matches and registers in one step, so the second always finds the first. Each pair has a key
// of its own, so a pair never meets the one before.
TEST_F(DirectoryTest, TwoPlayersWhoMakeARoomAtTheSameInstantOnTwoNodesMeet) {
    auto a = Node(), b = Node();
    for (int pair = 0; pair < 50; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        std::string key = "KestruneTypeGame" + std::to_string(pair) + "SizeRoom2";
        Player& p = Connected(pair % 2 ? *a : *b);
        Player& q = Connected(pair % 2 ? *b : *a);
        ASSERT_TRUE(p.client.CreateRoom(Options(key)));
        ASSERT_TRUE(q.client.CreateRoom(Options(key)));
        ASSERT_TRUE(Until([&] { return p.client.InRoom() && q.client.InRoom(); }));
        ASSERT_TRUE(Until([&] { return p.client.Players().size() == 2 && q.client.Players().size() == 2; }, 2000))
            << "each alone in a room of its own node";
        EXPECT_EQ(p.client.RoomName(), q.client.RoomName());
        for (Player* x : {&p, &q}) {
            EXPECT_EQ(x->Count(EventKind::JoinedRoom), 1u);
            EXPECT_EQ(x->Count(EventKind::Connected), 1u);
            EXPECT_EQ(x->Count(EventKind::CreateRoomFailed) + x->Count(EventKind::Disconnected), 0u);
        }
        p.client.Disconnect();
        q.client.Disconnect();
    }
}

// Straight to the directory: a new room takes a slot only in an open room made exactly like it on
// a live node, the oldest first; otherwise it is registered, and later ones find it.
TEST_F(DirectoryTest, ANewRoomTakesTheOldestRoomMadeLikeItOnALiveNodeOrIsRegistered) {
    ASSERT_NO_FATAL_FAILURE(LeaveACrashedNodesRoom(300, 1000));
    std::vector<std::unique_ptr<RedisDirectory>> nodes;
    for (auto [name, address] : {std::pair{"old", "127.0.0.1:7001"}, std::pair{"young", "127.0.0.1:7002"},
                                 std::pair{"near", "127.0.0.1:7003"}}) {
        RedisDirectorySettings settings = Directory(name);
        settings.public_address = address;
        nodes.push_back(std::make_unique<RedisDirectory>(settings));
        nodes.back()->RegisterNode();
    }
    RedisDirectory &old = *nodes[0], &young = *nodes[1], &near = *nodes[2];
    old.OpenRoom({"room-1", "1.5", 2, 1, {{kKey, kKey}}});
    ASSERT_TRUE(OpenRooms(2));
    young.OpenRoom({"room-1", "1.5", 2, 1, {{kKey, kKey}}});
    ASSERT_TRUE(OpenRooms(3));

    std::uint64_t ticket = 0;
    auto create = [&](DirectoryRoom room, bool register_room = true) {
        near.CreateRoom(++ticket, room, register_room);
        return Answer(near);
    };
    // The dead node's room is older still, but never offered, and goes from the directory.
    DirectoryAnswer first = create({"room-1", "1.5", 2, 1, {{kKey, kKey}}});
    EXPECT_EQ(first.kind, DirectoryAnswerKind::Remote);
    EXPECT_EQ(first.address, "127.0.0.1:7001");
    EXPECT_EQ(redis_.Integer({"EXISTS", "kestrune:room:ghost/room-1"}), 0);
    DirectoryAnswer second = create({"room-2", "1.5", 2, 1, {{kKey, kKey}}});
    EXPECT_EQ(second.kind, DirectoryAnswerKind::Remote);
    EXPECT_EQ(second.address, "127.0.0.1:7002");
    EXPECT_TRUE(OpenRooms(0));

    // Overloaded: finds none and registers nothing.
    EXPECT_EQ(create({"room-3", "1.5", 2, 1, {{kKey, kKey}}}, false).kind, DirectoryAnswerKind::None);
    EXPECT_EQ(redis_.Integer({"EXISTS", "kestrune:room:near/room-3"}), 0);

    // Made otherwise than the open ones: each registers a room of its own.
    const std::string other = "KestruneTypeGame1SizeRoom2";
    EXPECT_EQ(create({"room-4", "1.5", 2, 1, {{kKey, kKey}}}).kind, DirectoryAnswerKind::None);
    struct Case {
        const char* what;
        DirectoryRoom room;
    } cases[] = {
        {"another key", {"room-5", "1.5", 2, 1, {{other, other}}}},
        {"another size", {"room-6", "1.5", 3, 2, {{kKey, kKey}}}},
        {"another version", {"room-7", "1.6", 2, 1, {{kKey, kKey}}}},
        {"one more property", {"room-8", "1.5", 2, 1, {{kKey, kKey}, {"Stage", "2"}}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(create(c.room).kind, DirectoryAnswerKind::None) << c.what;
        EXPECT_EQ(redis_.Integer({"EXISTS", "kestrune:room:near/" + c.room.name}), 1) << c.what;
    }
    // One made like room-4 finds it: from another node sent there, from its own node kept there.
    young.CreateRoom(++ticket, {"room-2", "1.5", 2, 1, {{kKey, kKey}}}, true);
    DirectoryAnswer found = Answer(young);
    EXPECT_EQ(found.kind, DirectoryAnswerKind::Remote);
    EXPECT_EQ(found.address, "127.0.0.1:7003");
    EXPECT_EQ(found.room, "room-4");
    near.CloseRoom("room-4");
    near.OpenRoom({"room-4", "1.5", 2, 1, {{kKey, kKey}}});
    DirectoryAnswer here = create({"room-9", "1.5", 2, 1, {{kKey, kKey}}});
    EXPECT_EQ(here.kind, DirectoryAnswerKind::Local);
    EXPECT_EQ(here.room, "room-4");
}

TEST_F(DirectoryTest, ADeadNodesRoomsDropOutAndAStoppedNodeTakesItsRoomsAlong) {
    ASSERT_NO_FATAL_FAILURE(LeaveACrashedNodesRoom(500, 100));

    auto a = Node();
    Player& p = Connected(*a);
    Enter(p);  // not sent to the dead node: a room of its own here
    EXPECT_EQ(p.Count(EventKind::JoinRandomFailed), 1u);
    EXPECT_EQ(p.Count(EventKind::Disconnected), 0u);
    EXPECT_EQ(redis_.Integer({"EXISTS", "kestrune:room:ghost/room-1"}), 0);
    EXPECT_TRUE(OpenRooms(1));

    a->Stop();
    EXPECT_EQ(redis_.Integer({"ZCARD", kOpenSet}), 0);
    EXPECT_EQ(redis_.Integer({"EXISTS", "kestrune:node:127.0.0.1-" + std::to_string(a->Port())}), 0);

    // A node that crashed and starts again under its name does not offer the rooms it lost.
    {
        RedisDirectory crashed(Directory("again"));
        crashed.RegisterNode();
        crashed.OpenRoom({"room-1", "1.5", 2, 1, {{kKey, kKey}}});
        ASSERT_TRUE(OpenRooms(1));
    }
    RedisDirectory again(Directory("again"));
    again.RegisterNode();
    EXPECT_TRUE(OpenRooms(0));
    EXPECT_EQ(redis_.Integer({"EXISTS", "kestrune:room:again/room-1"}), 0);
}

// Redis out of reach: a new room is matched against the node's own rooms, as a lone relay does.
TEST_F(DirectoryTest, WithoutRedisANodeMatchesItsOwnRooms) {
    auto lone = Node(FreeTcpPort());
    Player& first = Connected(*lone);
    Enter(first);
    Player& second = Connected(*lone);
    Create(second);
    ASSERT_TRUE(Until([&] { return first.Count(EventKind::PlayerEntered) == 1; }));
    EXPECT_EQ(second.client.RoomName(), first.client.RoomName());
}

// A redirected joiner that never reaches the room's node must not keep the room out of the
// directory; one that arrives (its node reports the room full) must not be given a second joiner.
TEST_F(DirectoryTest, ASlotTakenForAJoinerWhoNeverArrivesOpensAgain) {
    RedisDirectorySettings far_settings = Directory("far");
    far_settings.public_address = "127.0.0.1:9";
    RedisDirectory far(far_settings);
    far.RegisterNode();
    RedisDirectorySettings near_settings = Directory("near");
    near_settings.slot_hold_ms = 300;
    RedisDirectory near(near_settings);
    std::uint64_t ticket = 0;
    auto join = [&] {
        near.JoinRandom(++ticket, "1.5", {{kKey, kKey}}, 2);
        std::vector<DirectoryAnswer> answers;
        std::vector<std::string> log;
        EXPECT_TRUE(Until([&] {
            near.TakeAnswers(answers, log);
            return !answers.empty();
        })) << "no answer to join " << ticket;
        return answers.empty() ? DirectoryAnswer{} : answers.front();
    };

    for (bool arrives : {false, true}) {
        SCOPED_TRACE(arrives ? "the joiner arrives" : "the joiner never arrives");
        far.OpenRoom({"room-1", "1.5", 2, 1, {{kKey, kKey}}});
        ASSERT_TRUE(OpenRooms(1));
        DirectoryAnswer first = join();
        EXPECT_EQ(first.kind, DirectoryAnswerKind::Remote);
        EXPECT_EQ(first.room, "room-1");
        EXPECT_TRUE(OpenRooms(0));
        if (arrives) far.CloseRoom("room-1");  // what its node reports when the room fills
        ASSERT_TRUE(Until([&] { return redis_.Integer({"ZCARD", "kestrune:holds"}) == (arrives ? 0 : 1); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        DirectoryAnswer second = join();
        EXPECT_EQ(second.kind, arrives ? DirectoryAnswerKind::None : DirectoryAnswerKind::Remote);
        if (!arrives) {
            EXPECT_EQ(second.room, "room-1");
        }
        far.CloseRoom("room-1");
        ASSERT_TRUE(Until([&] { return redis_.Integer({"ZCARD", "kestrune:holds"}) == 0; }));
    }
}

TEST(DirectoryOptions, AddressesAreCheckedBeforeUse) {
    struct Case {
        std::string url;
        bool ok;
    } cases[] = {
        {"redis://127.0.0.1:6379", true},
        {"redis://localhost:7000/", true},
        {"redis://user:secret@127.0.0.1:6379", false},
        {"http://127.0.0.1:6379", false},
        {"redis://127.0.0.1", false},
        {"redis://127.0.0.1:0", false},
        {"redis://127.0.0.1:70000", false},
        {"redis://host name:6379", false},
    };
    for (const Case& c : cases) {
        std::string host, error;
        std::uint16_t port = 0;
        EXPECT_EQ(ParseRedisUrl(c.url, host, port, error), c.ok) << c.url;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.url;
            EXPECT_EQ(error.find("secret"), std::string::npos);
        }
    }
    EXPECT_TRUE(ValidNodeName("node_2.eu-west"));
    EXPECT_FALSE(ValidNodeName("a/b"));
    EXPECT_FALSE(ValidNodeName(""));
}

}  // namespace
}  // namespace kestrune::rooms::testing
