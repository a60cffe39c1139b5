// The checkpoint thread: waits for a write, lets a burst of writes gather, then runs one passive
// checkpoint (it takes no lock that a writer or reader waits for) and, when that copied the whole
// log, starts the log over itself.
#include "platform/internal/prefs_checkpointer.h"

#include <sqlite3.h>
#include <chrono>
#include <cstdint>
#include <system_error>

namespace kestrune {

namespace {

// Preference writes come in bursts (a settings screen, the end of a round); one checkpoint each.
constexpr std::chrono::milliseconds kGather{50};
// Starting the log over waits at most this long for a game write to finish.
constexpr int kBusyTimeoutMs = 100;

}  // namespace

WalCheckpointer::~WalCheckpointer() { Stop(); }

bool WalCheckpointer::Start(const std::string& path, std::string& error) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        // Same level as the game's connection: the checkpoint itself syncs the log before copying.
        rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (rc != SQLITE_OK) {
        error = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    stop_ = false;
    dirty_ = true;  // a first pass at once, so even the first game write finds a log started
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

// The first write after the whole log was copied starts the log over, and that writer syncs the
// new log header to disk. This rewrites the file's version number with the value it holds (a
// one-page write that changes nothing), so that sync happens here and not in a game write.
int WalCheckpointer::StartLogOver() {
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    sqlite3_stmt* read = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &read, nullptr);
    int64_t version = 0;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(read);
        if (rc == SQLITE_ROW) {
            version = sqlite3_column_int64(read, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(read);
    if (rc == SQLITE_OK) {
        // A number we just read, never outside input.
        std::string write = "PRAGMA user_version=" + std::to_string(version);
        rc = sqlite3_exec(db_, write.c_str(), nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && sqlite3_get_autocommit(db_) == 0) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return rc;
}

void WalCheckpointer::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    bool gather = false;
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || dirty_; });
        if (stop_) return;
        if (gather) wake_.wait_for(lock, kGather, [this] { return stop_; });
        gather = true;
        if (stop_) return;  // closing the game's connection checkpoints whatever is left
        dirty_ = false;
        lock.unlock();
        int logFrames = 0;
        int copiedFrames = 0;
        int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames);
        // Busy here means a game write holds the lock: that write keeps the log going anyway.
        if (rc == SQLITE_OK && logFrames >= 0 && copiedFrames == logFrames) {
            int started = StartLogOver();
            if (started != SQLITE_OK && (started & 0xff) != SQLITE_BUSY) rc = started;
        }
        std::string message;
        if (rc != SQLITE_OK && rc != SQLITE_BUSY) message = sqlite3_errmsg(db_);
        lock.lock();
        // Busy: another connection (another game process) is checkpointing; try again shortly.
        if (rc == SQLITE_BUSY) dirty_ = true;
        if (!message.empty()) error_ = "checkpoint failed: " + message;
    }
}

}  // namespace kestrune
