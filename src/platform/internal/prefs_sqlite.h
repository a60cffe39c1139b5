// The preference file: one SQLite database in write-ahead-log mode, read and written through
// prepared statements with no cache, so another game process's writes show at once.
// Depends on SQLite 3, Log, MemoryStore and WalCheckpointer.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/internal/prefs_checkpointer.h"
#include "platform/internal/prefs_memory.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kestrune {

class Log;

class SqliteStore {
public:
    enum class OpenStatus {
        Ok,
        NotAStore,  // the file's contents are not a preference store: move it aside and retry
        Unusable,   // the file cannot be opened or written (folder, permissions, locks)
    };
    struct OpenResult {
        std::unique_ptr<SqliteStore> store;  // set when Ok
        OpenStatus status = OpenStatus::Unusable;
        std::string reason;                  // why not, when not Ok
    };
    // `log` takes the messages of the opening only; later ones go where AttachLog says.
    static OpenResult Open(const std::string& path, Log& log);
    void AttachLog(Log* log);  // null: standard error

    ~SqliteStore();
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::optional<PrefValue> Read(const std::string& key) const;
    // A value whose save fails (disk full, the file locked by another program) stays readable
    // for this run and is saved again with the next write; the log says so.
    void Write(const std::string& key, PrefValue value);
    const std::string& Path() const;

private:
    explicit SqliteStore(std::string path);
    bool Flush(std::string& error);
    void ReportError(const std::string& line) const;

    std::string path_;
    Log* log_ = nullptr;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    MemoryStore unsaved_;
    WalCheckpointer checkpointer_;
    bool checkpointing_ = false;
    mutable bool readFailing_ = false;  // reports a run of failing reads once, not every frame
};

// Moves a file that is not a readable store out of the way: `path` becomes `path`.corrupt-<n>
// (the lowest n not taken) and its log and journal files go with it. Returns the new path, or ""
// with `error` set.
std::string MoveAside(const std::string& path, std::string& error);

}  // namespace kestrune
