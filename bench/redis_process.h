// A redis-server of a benchmark's own on a free loopback port, nothing saved, stopped when dropped;
// the benchmarks that run relays behind a room directory start one each. Header only. Depends on
// hiredis and POSIX spawn.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace bench {

inline std::uint16_t FreeTcpPort() {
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

// A redis-server of the bench's own on a free loopback port, nothing saved; stopped when dropped.
class RedisProcess {
public:
    bool Start() {
        port_ = FreeTcpPort();
        if (port_ == 0 || std::system("command -v redis-server >/dev/null 2>&1") != 0) {
            std::fprintf(stderr, "bench: redis-server is not installed (or no free port)\n");
            return false;
        }
        std::string port_text = std::to_string(port_);
        const char* argv[] = {"redis-server", "--port", port_text.c_str(), "--bind", "127.0.0.1",
                              "--save",       "",       "--appendonly",    "no",     nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        int spawned = posix_spawnp(&pid_, "redis-server", &files, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&files);
        if (spawned != 0) {
            pid_ = -1;
            std::fprintf(stderr, "bench: cannot start redis-server\n");
            return false;
        }
        for (int i = 0; i < 300; ++i) {
            redisContext* c = redisConnect("127.0.0.1", port_);
            bool up = c && !c->err;
            if (c) redisFree(c);
            if (up) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::fprintf(stderr, "bench: redis-server does not answer\n");
        return false;
    }
    ~RedisProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    std::uint16_t port() const { return port_; }

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace bench
