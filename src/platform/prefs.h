// The World's saved preferences: int, float and string values by case-sensitive key, kept in a
// SQLite file that outlives the run (or in memory, for tests). A missing key, or one holding
// another kind, reads as 0, 0.0f or "". Depends on Log, MemoryStore, PrefsClaim and SqliteStore.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/prefs_memory.h"
#include "platform/prefs_claim.h"

namespace kestrune {

class Log;
class SqliteStore;

class Prefs {
public:
    static Prefs InMemory();
    // Never fails. A file of another program (or no database at all) is moved aside (the log says
    // where) and a fresh store starts; a damaged store of ours gives up the values that read to a
    // fresh store, the original kept beside it; a file that reads but cannot be written opens
    // read-only with writes held in memory; a file locked by another program is tried again with
    // later writes; one that cannot be used at all leaves an in-memory store with a log line.
    // Copies of the game open one store in turn (a lock file beside it). `log` is used during the
    // call only. A file store keeps no cache: every read asks the file, so another game process's
    // writes are seen by the next read. Every write is saved before the call returns, so a killed
    // process loses nothing it wrote.
    static Prefs Open(const std::string& path, Log& log);
    // The same, keeping `claim` (this copy's hold on the store) for the life of the Prefs.
    static Prefs Open(PrefsClaim claim, Log& log);
    // Where later messages (a failed save) go; until then, standard error. The World attaches its
    // own log, which it destroys after its Prefs.
    void AttachLog(Log& log);
    Prefs(Prefs&&) noexcept;
    Prefs& operator=(Prefs&&) noexcept;
    ~Prefs();

    int GetInt(const std::string& key) const;             // missing key or another kind -> 0
    float GetFloat(const std::string& key) const;         // -> 0.0f
    std::string GetString(const std::string& key) const;  // -> ""
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    const std::string& Path() const;  // "" for in-memory
    int Profile() const;              // the claim's profile number, 1 by default

private:
    Prefs();
    std::optional<PrefValue> Find(const std::string& key) const;
    void Set(const std::string& key, PrefValue value);

    void RetryLockedFile();

    std::string path_;
    MemoryStore memory_;  // used when there is no file
    std::unique_ptr<SqliteStore> file_;
    PrefsClaim claim_;
    Log* log_ = nullptr;
    std::string lockedPath_;  // a store locked by another program at opening
    std::chrono::steady_clock::time_point retryAt_{};
};

}  // namespace kestrune
