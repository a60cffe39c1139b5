// The preference file: one SQLite database in write-ahead-log mode, read and written through
// prepared statements with no cache, so another game process's writes show at once.
// Depends on SQLite 3, Log, MemoryStore and WalCheckpointer.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/internal/prefs_checkpointer.h"
#include "platform/prefs_memory.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kestrune {

class Log;

class SqliteStore {
public:
    enum class OpenStatus {
        Ok,
        NotAStore,  // the file is not ours (another program's, or no database): move it aside
        Damaged,    // ours, but its pages do not all read: `salvaged` holds what did
        Busy,       // another program holds the file locked past the wait: try again later
        Unusable,   // the file cannot be opened (folder, permissions) or is a store of another
                    // build: leave it as it is and keep preferences in memory
    };
    struct OpenResult {
        std::unique_ptr<SqliteStore> store;  // set when Ok
        OpenStatus status = OpenStatus::Unusable;
        std::string reason;                                       // why not, when not Ok
        std::vector<std::pair<std::string, PrefValue>> salvaged;  // Damaged: the values that read
    };
    // `log` takes the messages of the opening only; later ones go where AttachLog says. A file
    // that can be read but not written opens read-only: its values read, writes are held in memory
    // and saved once the file can be written again.
    static OpenResult Open(const std::string& path, Log& log);
    void AttachLog(Log* log);  // null: standard error

    ~SqliteStore();
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::optional<PrefValue> Read(const std::string& key) const;
    // A value whose save fails (disk full, the file locked by another program, a read-only file)
    // stays readable for this run and is saved again with a write at least kRetryAfter later (so
    // a lasting failure costs one lock wait a second, not one a frame) or at closing. The log says
    // once that saves fail and once when they work again.
    void Write(const std::string& key, PrefValue value);
    const std::string& Path() const;
    bool ReadOnly() const { return readOnly_; }

    static constexpr std::chrono::milliseconds kBusyWait{200};
    static constexpr std::chrono::milliseconds kRetryAfter{1000};

private:
    explicit SqliteStore(std::string path);
    bool PrepareStatements(int& rc);
    void FinalizeStatements();
    bool ReopenWritable(std::string& error);
    bool Flush(std::string& error);
    void ReportError(const std::string& line) const;
    void ReportInfo(const std::string& line) const;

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
    bool wal_ = false;
    bool readOnly_ = false;
    bool saveFailing_ = false;
    std::chrono::steady_clock::time_point retryAt_{};
    std::chrono::steady_clock::time_point busySince_{};  // the lock wait of the current statement
    mutable bool readFailing_ = false;                   // reports a run of failing reads once, not every frame
};

// Moves a file that is not a readable store out of the way: `path` becomes `path`.corrupt-<n>
// (the lowest n not taken) and its log and journal files go with it. Returns the new path, or ""
// with `error` set. The caller holds the store's opening lock, so no copy of the game is opening
// the file meanwhile.
std::string MoveAside(const std::string& path, std::string& error);

}  // namespace kestrune
