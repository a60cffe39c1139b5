// Random joins through the Redis room directory: starts its own redis-server on a free loopback
// port (nothing saved), lets --nodes directories (4) each publish --rooms open rooms of two (1000,
// one player waiting in each), then every node places joins as fast as its answers come back,
// keeping --in-flight (8) asked at once, until every room is full. Prints joins a second through
// the directory and the p50 / p99 time from asking to the answer.
#include "redis_process.h"
#include "rooms/relay/redis_directory.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// One thread drives all the directories in turn, and a separate plain connection only reads the
// size of the shared open-room set. The run goes in stages: start the server, publish the rooms,
// wait until the set holds them, then loop asking for joins and collecting answers. A number
// carried in each request ties its answer back to the time it was asked. Each room lacks one
// player, so the run asks for as many joins as there are rooms and succeeds only when every one is
// placed.
extern char** environ;

using namespace kestrune::rooms;
using Clock = std::chrono::steady_clock;

namespace {

// The whole text must be a number: "12x" and "" are refused. A number outside low..high has
// already been written to out when this returns false, so the caller must not go on with it.
bool ReadInt(const char* text, int low, int high, int& out) {
    std::string s = text;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out >= low && out <= high;
}

// The key goes by pointer and length (%b), so spaces in it cannot split the command. No reply, or
// one that is not an integer, gives -1, which the waiting loop in main takes as "not ready yet".
long long Integer(redisContext* c, const char* command, const std::string& key) {
    auto* r = static_cast<redisReply*>(redisCommand(c, "%s %b", command, key.data(), key.size()));
    long long v = r && r->type == REDIS_REPLY_INTEGER ? r->integer : -1;
    if (r) freeReplyObject(r);
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    int nodes = 4, rooms = 1000, in_flight = 8;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        int* target = a == "--nodes" ? &nodes : a == "--rooms" ? &rooms : a == "--in-flight" ? &in_flight : nullptr;
        if (!target || i + 1 >= argc || !ReadInt(argv[++i], 1, a == "--rooms" ? 10000 : 64, *target)) {
            std::fprintf(stderr, "usage: bench_directory_joins [--nodes N] [--rooms K] [--in-flight F]\n");
            return 2;
        }
    }
    // Declared ahead of the directories, so it is destroyed after them.
    bench::RedisProcess redis;
    if (!redis.Start()) return 1;
    const std::uint16_t port = redis.port();
    redisContext* check = redisConnect("127.0.0.1", port);
    // hiredis reports a failed connect in a context that still has to be freed; folding that case
    // into null leaves one test below.
    if (check && check->err) {
        redisFree(check);
        check = nullptr;
    }
    int status = 1;
    if (!check) {
        std::fprintf(stderr, "bench_directory_joins: redis-server does not answer\n");
    } else {
        const std::string key = "KestruneTypeGame0SizeRoom2";
        // Version and property pair must match what OpenRoom and JoinRandom are given. A set that
        // does not exist counts as 0, so a mismatch would sit out the full wait below.
        const std::string open_set = "kestrune:open:1.5:" + key + "=" + key;
        std::vector<std::unique_ptr<RedisDirectory>> dirs;
        for (int n = 0; n < nodes; ++n) {
            RedisDirectorySettings s;
            s.port = port;
            s.node_name = "node-" + std::to_string(n);
            s.public_address = "127.0.0.1:" + std::to_string(7777 + n);
            dirs.push_back(std::make_unique<RedisDirectory>(s));
            dirs.back()->RegisterNode();
            for (int r = 0; r < rooms; ++r)
                dirs.back()->OpenRoom({"room-" + std::to_string(r + 1), "1.5", 2, 1, {{key, key}}});
        }
        // Running out of time here does not end the run; the count printed next shows how many
        // rooms the joins start with.
        auto ready_by = Clock::now() + std::chrono::seconds(60);
        while (Integer(check, "ZCARD", open_set) < static_cast<long long>(nodes) * rooms && Clock::now() < ready_by)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::printf("open rooms published: %lld on %d nodes\n", Integer(check, "ZCARD", open_set), nodes);

        const long long total = static_cast<long long>(nodes) * rooms;
        long long answered = 0, placed = 0, failed = 0;
        std::uint64_t ticket = 1;
        std::map<std::uint64_t, Clock::time_point> asked;
        std::vector<int> asked_of(nodes, 0);
        std::vector<double> ms;
        std::vector<DirectoryAnswer> answers;
        std::vector<std::string> log;
        auto started = Clock::now();
        auto give_up = started + std::chrono::seconds(120);
        while (answered < total && Clock::now() < give_up) {
            for (int n = 0; n < nodes; ++n) {
                // Answered plus outstanding, over all nodes, caps the requests at total: with 4000
                // rooms, 3990 answered and 10 outstanding, nothing more is asked.
                while (asked_of[n] < in_flight && answered + static_cast<long long>(asked.size()) < total) {
                    asked[ticket] = Clock::now();
                    // The node goes in the low part of the ticket: 5 on node 3 is sent as 323, and
                    // 323 / 64 gives 5 again. This holds because --nodes stops at 64, so n is at
                    // most 63. The start time is stored first, since ticket moves on here.
                    dirs[n]->JoinRandom(ticket++ * 64 + n, "1.5", {{key, key}}, 2);
                    ++asked_of[n];
                }
                answers.clear();
                log.clear();
                dirs[n]->TakeAnswers(answers, log);
                for (const std::string& line : log) std::fprintf(stderr, "bench_directory_joins: %s\n", line.c_str());
                for (const DirectoryAnswer& a : answers) {
                    auto it = asked.find(a.ticket / 64);
                    if (it != asked.end()) {
                        // The time runs until this loop picks the answer up, so it includes the
                        // pause below and the turns of the other nodes.
                        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - it->second).count());
                        asked.erase(it);
                    }
                    --asked_of[n];
                    ++answered;
                    // An answer of another kind still counts as answered, but leaves placed short
                    // of total, and so the exit status at 1.
                    if (a.kind == DirectoryAnswerKind::Local || a.kind == DirectoryAnswerKind::Remote) ++placed;
                    if (a.kind == DirectoryAnswerKind::Failed) ++failed;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        std::sort(ms.begin(), ms.end());
        // Needs ms sorted. With 4000 samples, p = 0.50 reads index 2000; the min keeps the index
        // inside the array, and no samples give 0.
        auto pct = [&](double p) {
            return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * ms.size()))];
        };
        std::printf("joins placed: %lld of %lld asked, %lld failed, %lld rooms still open\n", placed, total, failed,
                    Integer(check, "ZCARD", open_set));
        for (auto& d : dirs) d->Shutdown();
        std::printf("directory_nodes: %d nodes\n", nodes);
        std::printf("directory_rooms: %lld rooms\n", total);
        // The rate counts every answer, including those that placed nobody.
        std::printf("directory_joins: %.0f joins/s\n", static_cast<double>(answered) / seconds);
        std::printf("directory_join_p50: %.3f ms\n", pct(0.50));
        std::printf("directory_join_p99: %.3f ms\n", pct(0.99));
        status = placed == total && failed == 0 ? 0 : 1;
        redisFree(check);
    }
    return status;
}
