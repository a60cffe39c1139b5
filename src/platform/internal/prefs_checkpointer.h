// Copies a preference file's write-ahead log into the database file on a background thread with
// its own SQLite connection, so a game write only appends to the log and never waits for that
// copy, nor for the disk syncs it needs, nor for the sync of a new log header when the log starts
// over. Depends on SQLite 3 and std::thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace kestrune {

class WalCheckpointer {
public:
    WalCheckpointer() = default;
    ~WalCheckpointer();  // Stop()
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Opens the second connection and starts the thread; false with `error` when either fails.
    bool Start(const std::string& path, std::string& error);
    void Stop();              // joins the thread and closes its connection
    void Notify();            // a write landed: run a checkpoint soon
    std::string TakeError();  // the last failure since the previous call, "" when none

private:
    void Run();
    int StartLogOver();

    sqlite3* db_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;  // guards the three fields below; never held during a checkpoint
    std::condition_variable wake_;
    bool stop_ = false;
    bool dirty_ = false;
    std::string error_;
};

}  // namespace kestrune
