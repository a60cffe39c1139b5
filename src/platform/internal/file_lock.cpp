// Open-file-description locks: F_OFD_SETLK belongs to the descriptor, not to the process, so
// closing an unrelated descriptor of the same file never drops it.
#include "platform/internal/file_lock.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace kestrune {

FileLock::~FileLock() { Unlock(); }

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Unlock();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileLock::Result FileLock::Lock(const std::string& path, int byte, std::chrono::milliseconds wait, std::string& error) {
    Unlock();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return Result::Failed;
    }
    struct flock request {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    request.l_start = byte;
    request.l_len = 1;
    auto giveUpAt = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &request) == 0) {
            fd_ = fd;
            return Result::Locked;
        }
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
            error = "cannot lock " + path + ": " + std::strerror(errno);
            ::close(fd);
            return Result::Failed;
        }
        if (std::chrono::steady_clock::now() >= giveUpAt) {
            ::close(fd);
            return Result::Held;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void FileLock::Unlock() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing the only descriptor of the description releases its locks
        fd_ = -1;
    }
}

}  // namespace kestrune
