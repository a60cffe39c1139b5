// The floor for the relay benchmark: the least a relay could do with a datagram. One UDP socket
// on 127.0.0.1, one thread, recvmmsg in batches, each datagram sent on unchanged to the other end
// of its room with sendmmsg. It knows the rooms from their ends' ports, registered up front.
// Depends on POSIX sockets only.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

class FloorForwarder {
public:
    ~FloorForwarder() {
        Stop();
        if (fd_ >= 0) close(fd_);
    }

    bool Open() {
        fd_ = OpenSocket();
        if (fd_ < 0) return false;
        socklen_t length = sizeof address_;
        if (getsockname(fd_, reinterpret_cast<sockaddr*>(&address_), &length) != 0) return Failed("getsockname");
        partner_.assign(65536, sockaddr_in{});
        return true;
    }

    // A socket for one end of a room, bound to 127.0.0.1 on a port of its own.
    int OpenEnd() { return OpenSocket(); }

    // Datagrams from either end go to the other.
    bool Pair(int a, int b) {
        sockaddr_in pa{}, pb{};
        socklen_t la = sizeof pa, lb = sizeof pb;
        if (getsockname(a, reinterpret_cast<sockaddr*>(&pa), &la) != 0 ||
            getsockname(b, reinterpret_cast<sockaddr*>(&pb), &lb) != 0)
            return Failed("getsockname");
        partner_[ntohs(pa.sin_port)] = pb;
        partner_[ntohs(pb.sin_port)] = pa;
        return true;
    }

    void Start() {
        stopping_ = false;
        thread_ = std::thread([this] { Run(); });
    }
    void Stop() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
    }

    const sockaddr_in& address() const { return address_; }
    // Read from the thread's own CPU clock, so it is current even while the thread is busy.
    double cpu_seconds() {
        clockid_t clock{};
        timespec ts{};
        if (!thread_.joinable() || pthread_getcpuclockid(thread_.native_handle(), &clock) != 0 ||
            clock_gettime(clock, &ts) != 0)
            return 0;
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    }
    std::uint64_t forwarded() const { return forwarded_.load(); }
    const std::string& error() const { return error_; }

private:
    static constexpr int kBatch = 64;
    static constexpr int kBufferBytes = 4 * 1024 * 1024;

    int OpenSocket() {
        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            Failed("socket");
            return -1;
        }
        int size = kBufferBytes;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close(fd);
            Failed("bind");
            return -1;
        }
        return fd;
    }

    bool Failed(const char* what) {
        error_ = std::string(what) + ": " + std::strerror(errno);
        return false;
    }

    void Run() {
        std::vector<std::uint8_t> buffers(kBatch * 2048);
        mmsghdr in[kBatch]{}, out[kBatch]{};
        iovec iov[kBatch]{};
        sockaddr_in from[kBatch]{};
        while (!stopping_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 5) <= 0) continue;
            while (true) {
                for (int i = 0; i < kBatch; ++i) {
                    iov[i] = {buffers.data() + i * 2048, 2048};
                    in[i].msg_hdr = {};
                    in[i].msg_hdr.msg_iov = &iov[i];
                    in[i].msg_hdr.msg_iovlen = 1;
                    in[i].msg_hdr.msg_name = &from[i];
                    in[i].msg_hdr.msg_namelen = sizeof from[i];
                }
                int n = recvmmsg(fd_, in, kBatch, MSG_DONTWAIT, nullptr);
                if (n <= 0) break;
                int m = 0;
                for (int i = 0; i < n; ++i) {
                    sockaddr_in& to = partner_[ntohs(from[i].sin_port)];
                    if (to.sin_port == 0) continue;  // not one of ours
                    iov[i].iov_len = in[i].msg_len;
                    out[m].msg_hdr = {};
                    out[m].msg_hdr.msg_iov = &iov[i];
                    out[m].msg_hdr.msg_iovlen = 1;
                    out[m].msg_hdr.msg_name = &to;
                    out[m].msg_hdr.msg_namelen = sizeof to;
                    ++m;
                }
                if (m > 0 && sendmmsg(fd_, out, static_cast<unsigned>(m), 0) > 0)
                    forwarded_ += static_cast<std::uint64_t>(m);
            }
        }
    }

    int fd_ = -1;
    sockaddr_in address_{};
    std::vector<sockaddr_in> partner_;  // by source port
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> forwarded_{0};
    std::string error_;
};
