// The checkpoint thread: waits for a write, lets a burst of writes gather, then runs one passive
// checkpoint (it takes no lock that a writer or reader waits for).
#include "platform/prefs_checkpointer.h"

#include <chrono>
#include <sqlite3.h>
#include <system_error>

namespace kestrune {

namespace {

// Preference writes come in bursts (a settings screen, the end of a round); one checkpoint each.
constexpr std::chrono::milliseconds kGather{50};

}  // namespace

WalCheckpointer::~WalCheckpointer() { Stop(); }

bool WalCheckpointer::Start(const std::string& path, std::string& error) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        // Same level as the game's connection: the checkpoint itself syncs the log before copying.
        rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        error = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    stop_ = false;
    dirty_ = false;
    try {
        thread_ = std::thread(&WalCheckpointer::Run, this);
    } catch (const std::system_error& e) {
        error = std::string("cannot start the checkpoint thread: ") + e.what();
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

void WalCheckpointer::Stop() {
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    if (db_ != nullptr) {
        // No statement is ever left open on this connection, so the close cannot be refused.
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

void WalCheckpointer::Notify() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dirty_ = true;
    }
    wake_.notify_one();
}

std::string WalCheckpointer::TakeError() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string error;
    error.swap(error_);
    return error;
}

void WalCheckpointer::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || dirty_; });
        if (stop_) return;
        wake_.wait_for(lock, kGather, [this] { return stop_; });
        if (stop_) return;  // closing the game's connection checkpoints whatever is left
        dirty_ = false;
        lock.unlock();
        int logFrames = 0;
        int copiedFrames = 0;
        int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames);
        std::string message;
        if (rc != SQLITE_OK && rc != SQLITE_BUSY) message = sqlite3_errmsg(db_);
        lock.lock();
        // Busy: another connection (another game process) is checkpointing; try again shortly.
        if (rc == SQLITE_BUSY) dirty_ = true;
        if (!message.empty()) error_ = "checkpoint failed: " + message;
    }
}

}  // namespace kestrune
