// An advisory lock on one byte of a lock file (Linux open-file-description locks), so two locks
// taken in one process are as separate as locks of two processes, and the kernel drops a lock when
// its holder dies. Depends on POSIX open and fcntl only.
#pragma once

#include <chrono>
#include <string>

namespace kestrune {

class FileLock {
public:
    enum class Result {
        Locked,  // this object now holds the byte
        Held,    // another holder has it (after waiting `wait`, when asked to wait)
        Failed,  // the lock file cannot be made or locked; `error` says why
    };
    FileLock() = default;
    ~FileLock();  // Unlock()
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Creates `path` when missing (mode 0600) and takes byte `byte` exclusively, trying again
    // every millisecond for up to `wait`.
    Result Lock(const std::string& path, int byte, std::chrono::milliseconds wait, std::string& error);
    void Unlock();
    bool Holds() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace kestrune
