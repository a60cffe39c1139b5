// Several relay nodes in one process sharing a room directory in a redis-server of the test's own
// (on a free loopback port, nothing saved): players who reach different nodes meet, the oldest
// open room is joined first, a dead node's rooms drop out, a clean stop removes a node's rooms.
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

    std::unique_ptr<RelayRunner> Node() {
        RelayOptions options;
        options.port = 0;
        options.directory = Directory();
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

    void Create(Player& p) {
        RoomOptions options;
        options.max_players = 2;
        options.custom = {{kKey, kKey}};
        options.lobby_properties = {kKey};
        ASSERT_TRUE(p.client.CreateRoom(options));
        ASSERT_TRUE(Until([&] { return p.client.InRoom(); }));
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

TEST_F(DirectoryTest, PlayersOnDifferentNodesMeetInTheOldestOpenRoom) {
    auto a = Node(), b = Node();
    Player& first = Connected(*b);
    Create(first);
    ASSERT_TRUE(OpenRooms(1));
    Player& second = Connected(*a);
    Create(second);
    ASSERT_TRUE(OpenRooms(2));

    // Reaches A, which holds an open room, but B's is older: sent there, seen as one join.
    Player& third = Connected(*a);
    Enter(third);
    ASSERT_TRUE(Until([&] { return first.Count(EventKind::PlayerEntered) == 1; }));
    EXPECT_EQ(third.client.Players().size(), 2u);
    EXPECT_EQ(second.Count(EventKind::PlayerEntered), 0u);
    EXPECT_EQ(third.Count(EventKind::Connected), 1u);
    EXPECT_EQ(third.Count(EventKind::JoinedRoom), 1u);
    EXPECT_EQ(third.Count(EventKind::Disconnected) + third.Count(EventKind::JoinRandomFailed), 0u);

    // And the other way round: B sends its joiner to A's room.
    Player& fourth = Connected(*b);
    Enter(fourth);
    ASSERT_TRUE(Until([&] { return second.Count(EventKind::PlayerEntered) == 1; }));
    EXPECT_EQ(fourth.Count(EventKind::JoinRandomFailed), 0u);

    // Both full: out of the directory, and the next joiner makes a room.
    EXPECT_TRUE(OpenRooms(0));
    Player& fifth = Connected(*a);
    Enter(fifth);
    EXPECT_EQ(fifth.Count(EventKind::JoinRandomFailed), 1u);
    EXPECT_TRUE(OpenRooms(1));

    // A room that empties leaves the directory; one a member left is open again.
    first.client.Disconnect();
    EXPECT_TRUE(OpenRooms(2));
}

TEST_F(DirectoryTest, ADeadNodesRoomsDropOutAndAStoppedNodeTakesItsRoomsAlong) {
    {
        RedisDirectorySettings settings = Directory("ghost");
        settings.public_address = "127.0.0.1:9";
        settings.liveness_ttl_ms = 500;
        settings.refresh_ms = 100;
        RedisDirectory ghost(settings);
        ghost.RegisterNode();
        ghost.OpenRoom({"room-1", "1.5", 2, 1, {{kKey, kKey}}});
        ASSERT_TRUE(OpenRooms(1));
    }  // gone without a word, as a crashed node would
    ASSERT_TRUE(Until([&] { return redis_.Integer({"EXISTS", "kestrune:node:ghost"}) == 0; }));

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
    std::string error;
    EXPECT_TRUE(ValidHostPort("relay-2.example.net:7777", error));
    EXPECT_FALSE(ValidHostPort("relay-2:", error));
    EXPECT_FALSE(ValidHostPort(":7777", error));
    EXPECT_TRUE(ValidNodeName("node_2.eu-west"));
    EXPECT_FALSE(ValidNodeName("a/b"));
    EXPECT_FALSE(ValidNodeName(""));
}

}  // namespace
}  // namespace kestrune::rooms::testing
