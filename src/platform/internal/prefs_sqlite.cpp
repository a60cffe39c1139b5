// Opening, checking, reading and writing the preference file, and moving a bad file aside.
// Every statement is prepared once with bound parameters: keys and strings come from outside.
#include "platform/internal/prefs_sqlite.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/log.h"

namespace kestrune {

namespace {

constexpr int kApplicationId = 0x4b535452;  // "KSTR" in the file header marks our stores
constexpr int kSchemaVersion = 1;
// A game process holds the write lock for microseconds per write, the checkpoint thread for about
// one disk sync. Waiting longer than this means another program holds the file; the write is then
// kept for later rather than stalling frames.
constexpr int kBusyTimeoutMs = 200;
constexpr int kBusyStepUs = 100;
// The game stores short words and numbers; anything this long is a bug, not a preference.
constexpr std::size_t kMaxBytes = 1u << 20;

// An untyped column keeps each value exactly as bound; the check keeps kind and value in step
// even against edits by other tools. A float that is not a number is kept as NULL, since SQLite
// cannot keep NaN in a REAL.
constexpr const char* kSchema =
    "CREATE TABLE prefs("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " value,"
    " CHECK ((kind = 0 AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)"
    "     OR (kind = 1 AND typeof(value) IN ('real', 'null'))"
    "     OR (kind = 2 AND typeof(value) = 'text'))"
    ") WITHOUT ROWID";

// Resets a statement when the scope ends, so no statement ever holds a read snapshot open:
// an open snapshot would hide other processes' writes and hold back checkpoints.
struct ResetOnExit {
    sqlite3_stmt* statement;
    ~ResetOnExit() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

// SQLite's own wait sleeps 1, 2, 5, 10 ms and more between tries; short steps make a write that
// meets the checkpoint thread's brief lock wait about as long as the lock is held.
int WaitInShortSteps(void*, int tries) {
    if (tries >= kBusyTimeoutMs * 1000 / kBusyStepUs) return 0;
    ::usleep(kBusyStepUs);
    return 1;
}

bool IsContentError(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string ErrorText(sqlite3* db, int rc) {
    std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    int primary = rc & 0xff;
    int sys = db != nullptr ? sqlite3_system_errno(db) : 0;
    if (sys != 0 && (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_FULL ||
                     primary == SQLITE_PERM || primary == SQLITE_READONLY)) {
        text += std::string(" (") + std::strerror(sys) + ")";
    }
    return text;
}

// Runs a fixed statement of ours (no outside input) that yields one value in its first row.
int QueryInt(sqlite3* db, const char* sql, int64_t& out) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            out = sqlite3_column_int64(statement, 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_ERROR;
        }
    }
    sqlite3_finalize(statement);
    return rc;
}

int QueryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            out.clear();
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return rc;
}

int Exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

// Steps a statement that yields no rows; SQLITE_DONE becomes SQLITE_OK.
int StepOnce(sqlite3_stmt* statement) {
    ResetOnExit reset{statement};
    int rc = sqlite3_step(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// rename() that never replaces an existing file. 1 done, 0 target exists, -1 failed (errno set).
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 1;
    if (errno == EEXIST) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // Filesystems without the no-replace flag: look first (a race here only risks the old copy).
    struct stat st{};
    if (::lstat(to.c_str(), &st) == 0) return 0;
    if (errno != ENOENT) return -1;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 1 : -1;
}

}  // namespace

std::string MoveAside(const std::string& path, std::string& error) {
    std::string target;
    for (int n = 1; target.empty(); ++n) {
        if (n > 1000) {
            error = "every name up to " + path + ".corrupt-1000 is taken";
            return "";
        }
        std::string candidate = path + ".corrupt-" + std::to_string(n);
        int moved = RenameNoReplace(path, candidate);
        if (moved < 0) {
            error = "cannot rename it to " + candidate + ": " + std::strerror(errno);
            return "";
        }
        if (moved == 1) target = candidate;
    }
    // A log or journal left beside a fresh store would be replayed into it: it goes with the file,
    // or at least goes. The shared-memory index is rebuilt from the log, so it is only removed.
    for (const char* suffix : {"-wal", "-journal"}) {
        std::string from = path + suffix;
        if (::rename(from.c_str(), (target + suffix).c_str()) == 0 || errno == ENOENT) continue;
        if (::unlink(from.c_str()) != 0 && errno != ENOENT) {
            error = "moved it to " + target + " but cannot remove " + from + ": " + std::strerror(errno);
            return "";
        }
    }
    std::string shm = path + "-shm";
    if (::unlink(shm.c_str()) != 0 && errno != ENOENT) {
        error = "moved it to " + target + " but cannot remove " + shm + ": " + std::strerror(errno);
        return "";
    }
    return target;
}

SqliteStore::SqliteStore(std::string path) : path_(std::move(path)) {}

void SqliteStore::AttachLog(Log* log) { log_ = log; }

void SqliteStore::ReportError(const std::string& line) const {
    if (log_ != nullptr) {
        log_->Error(line);
    } else {
        std::fprintf(stderr, "error: %s\n", EscapeLogText(line).c_str());
    }
}

SqliteStore::OpenResult SqliteStore::Open(const std::string& path, Log& log) {
    OpenResult result;
    auto fail = [&result](OpenStatus status, std::string reason) {
        result.status = status;
        result.reason = std::move(reason);
        return std::move(result);
    };
    auto failWith = [&](sqlite3* db, int rc) {
        return fail(IsContentError(rc) ? OpenStatus::NotAStore : OpenStatus::Unusable, ErrorText(db, rc));
    };
    if (path.empty()) return fail(OpenStatus::Unusable, "no file named");

    std::unique_ptr<SqliteStore> store(new SqliteStore(path));
    // To SQLite a name starting with ':' can mean a temporary database; this is always a file.
    std::string filePath = path[0] == ':' ? "./" + path : path;
    int rc = sqlite3_open_v2(filePath.c_str(), &store->db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3* db = store->db_;
    if (rc != SQLITE_OK) return failWith(db, rc);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_handler(db, WaitInShortSteps, nullptr);
    // Until the file is accepted, closing must not fold a log found beside it into it: a bad file
    // is moved aside exactly as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(db, "main") == 1) return fail(OpenStatus::Unusable, "the file is read-only");

    // Look before changing anything, so a file of another program is moved aside untouched.
    int64_t appId = 0, version = 0, objects = 0;
    rc = QueryInt(db, "PRAGMA application_id", appId);
    if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA user_version", version);
    if (rc == SQLITE_OK) rc = QueryInt(db, "SELECT count(*) FROM sqlite_master", objects);
    if (rc != SQLITE_OK) return failWith(db, rc);
    bool fresh = appId == 0 && version == 0 && objects == 0;
    if (!fresh) {
        if (appId != kApplicationId) {
            return fail(OpenStatus::NotAStore, "a SQLite database of another program, application id " +
                                                   std::to_string(appId));
        }
        if (version != kSchemaVersion) {
            return fail(OpenStatus::NotAStore, "store version " + std::to_string(version) +
                                                   ", this build reads version " + std::to_string(kSchemaVersion));
        }
        int64_t columns = 0;
        rc = QueryInt(db,
                      "SELECT count(*) FROM pragma_table_info('prefs') WHERE name IN ('key', 'kind', 'value')",
                      columns);
        if (rc != SQLITE_OK) return failWith(db, rc);
        if (columns != 3) return fail(OpenStatus::NotAStore, "our mark but not our table");
        std::string check;
        rc = QueryText(db, "PRAGMA quick_check", check);
        if (rc != SQLITE_OK) return failWith(db, rc);
        if (check != "ok") return fail(OpenStatus::NotAStore, "damaged: " + check);
    }

    std::string mode;
    rc = QueryText(db, "PRAGMA journal_mode=WAL", mode);
    if (rc != SQLITE_OK) return failWith(db, rc);
    bool wal = mode == "wal";
    // Synchronous NORMAL in WAL mode: a commit is a write() into the log and no fsync. Once the
    // call returns the bytes are the kernel's, so a killed game loses nothing; only a power cut or
    // a kernel crash can drop the last commits, and the file stays whole. FULL adds an fsync to
    // every write: measured by bench/prefs_write at 0.25 ms a write on this machine's SSD against
    // 0.02 ms for NORMAL, and tens of milliseconds on a spinning disk or a slow card, a frame
    // stall. The checkpoint thread syncs the log and the file soon after each burst of writes.
    rc = Exec(db, "PRAGMA synchronous=NORMAL");
    if (rc != SQLITE_OK) return failWith(db, rc);

    if (fresh) {
        // Two game processes may create the store at once; the write lock makes one of them first.
        rc = Exec(db, "BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA application_id", appId);
        if (rc == SQLITE_OK) rc = QueryInt(db, "SELECT count(*) FROM sqlite_master", objects);
        if (rc == SQLITE_OK && appId == 0 && objects == 0) {
            rc = Exec(db, kSchema);
            if (rc == SQLITE_OK) rc = Exec(db, "PRAGMA application_id=" + std::to_string(kApplicationId));
            if (rc == SQLITE_OK) rc = Exec(db, "PRAGMA user_version=" + std::to_string(kSchemaVersion));
        }
        if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
        if (rc != SQLITE_OK) {
            OpenResult failed = failWith(db, rc);
            if (sqlite3_get_autocommit(db) == 0) Exec(db, "ROLLBACK");
            return failed;
        }
        if (appId != 0 && appId != kApplicationId) {
            return fail(OpenStatus::NotAStore, "a SQLite database of another program, application id " +
                                                   std::to_string(appId));
        }
    }

    struct {
        sqlite3_stmt** slot;
        const char* sql;
    } statements[] = {
        {&store->select_, "SELECT kind, value FROM prefs WHERE key = ?1"},
        {&store->upsert_,
         "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&store->begin_, "BEGIN IMMEDIATE"},
        {&store->commit_, "COMMIT"},
        {&store->rollback_, "ROLLBACK"},
    };
    for (auto& s : statements) {
        rc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.slot, nullptr);
        if (rc != SQLITE_OK) {
            // Our mark but not our table: some other program's file after all.
            if ((rc & 0xff) == SQLITE_ERROR) return fail(OpenStatus::NotAStore, ErrorText(db, rc));
            return failWith(db, rc);
        }
    }

    if (wal) {
        std::string error;
        if (store->checkpointer_.Start(filePath, error)) {
            store->checkpointing_ = true;
            sqlite3_wal_autocheckpoint(db, 0);
        } else {
            log.Warning("prefs: " + path + ": no background checkpoints (" + error +
                        "); writes run them now and then");
        }
    } else {
        log.Warning("prefs: " + path + ": the file system refuses write-ahead logging (journal mode " + mode +
                    "); every write waits for the disk");
    }
    // Accepted: the last connection to close folds the log into the file and removes it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    log.Info("prefs: using " + path);
    result.store = std::move(store);
    result.status = OpenStatus::Ok;
    return result;
}

SqliteStore::~SqliteStore() {
    if (!unsaved_.Empty() && upsert_ != nullptr) {
        std::string error;
        if (!Flush(error)) {
            ReportError("prefs: cannot save " + std::to_string(unsaved_.Entries().size()) + " value(s) to " + path_ +
                        " before closing: " + error + "; they are lost");
        }
    }
    checkpointer_.Stop();
    for (sqlite3_stmt* statement : {select_, upsert_, begin_, commit_, rollback_}) sqlite3_finalize(statement);
    // Closing the last connection checkpoints the log into the file and removes it.
    int rc = sqlite3_close(db_);
    if (rc != SQLITE_OK) ReportError("prefs: closing " + path_ + ": " + ErrorText(db_, rc));
}

const std::string& SqliteStore::Path() const { return path_; }

std::optional<PrefValue> SqliteStore::Read(const std::string& key) const {
    if (std::optional<PrefValue> unsaved = unsaved_.Find(key)) return unsaved;
    ResetOnExit reset{select_};
    int rc = sqlite3_bind_text64(select_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) rc = sqlite3_step(select_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        if (!readFailing_) {
            ReportError("prefs: cannot read \"" + key + "\" from " + path_ + ": " + ErrorText(db_, rc) +
                        "; reads give empty values until the file reads again");
        }
        readFailing_ = true;
        return std::nullopt;
    }
    readFailing_ = false;
    if (rc == SQLITE_DONE) return std::nullopt;

    // The table's check keeps kinds and values in step; values are still checked before use, in
    // case the file was edited by hand.
    int64_t kind = sqlite3_column_int64(select_, 0);
    int type = sqlite3_column_type(select_, 1);
    std::optional<PrefValue> value;  // stays empty for a value no game build wrote
    if (kind == 0 && type == SQLITE_INTEGER) {
        int64_t v = sqlite3_column_int64(select_, 1);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
            value.emplace(std::in_place_index<0>, static_cast<int>(v));
        }
    } else if (kind == 1 && type == SQLITE_NULL) {
        value.emplace(std::in_place_index<1>, std::numeric_limits<float>::quiet_NaN());
    } else if (kind == 1 && type == SQLITE_FLOAT) {
        double v = sqlite3_column_double(select_, 1);
        if (!std::isfinite(v) || std::fabs(v) <= std::numeric_limits<float>::max()) {
            value.emplace(std::in_place_index<1>, static_cast<float>(v));
        }
    } else if (kind == 2 && type == SQLITE_TEXT) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 1));
        int bytes = sqlite3_column_bytes(select_, 1);
        value.emplace(std::in_place_index<2>, text != nullptr ? text : "", static_cast<std::size_t>(bytes));
    }
    return value;
}

void SqliteStore::Write(const std::string& key, PrefValue value) {
    if (checkpointing_) {
        std::string checkpointError = checkpointer_.TakeError();
        if (!checkpointError.empty()) ReportError("prefs: " + path_ + ": " + checkpointError);
    }
    const std::string* text = std::get_if<std::string>(&value);
    if (key.size() > kMaxBytes || (text != nullptr && text->size() > kMaxBytes)) {
        ReportError("prefs: not saving \"" + key.substr(0, 64) + "\": key or value longer than " +
                    std::to_string(kMaxBytes) + " bytes");
        return;
    }
    unsaved_.Set(key, std::move(value));
    std::string error;
    if (!Flush(error)) {
        ReportError("prefs: cannot save \"" + key + "\" to " + path_ + ": " + error +
                    "; the value holds for this run and is saved again with the next write");
        return;
    }
    if (checkpointing_) checkpointer_.Notify();
}

bool SqliteStore::Flush(std::string& error) {
    int rc = StepOnce(begin_);
    for (auto it = unsaved_.Entries().begin(); rc == SQLITE_OK && it != unsaved_.Entries().end(); ++it) {
        const std::string& key = it->first;
        const PrefValue& value = it->second;
        ResetOnExit reset{upsert_};
        rc = sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert_, 2, static_cast<int>(value.index()));
        if (rc == SQLITE_OK) {
            if (const int* i = std::get_if<int>(&value)) {
                rc = sqlite3_bind_int(upsert_, 3, *i);
            } else if (const float* f = std::get_if<float>(&value)) {
                rc = std::isnan(*f) ? sqlite3_bind_null(upsert_, 3) : sqlite3_bind_double(upsert_, 3, *f);
            } else {
                const std::string& s = std::get<std::string>(value);
                rc = sqlite3_bind_text64(upsert_, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
            }
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(upsert_);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
    }
    if (rc == SQLITE_OK) rc = StepOnce(commit_);
    if (rc != SQLITE_OK) {
        error = ErrorText(db_, rc);
        if (sqlite3_get_autocommit(db_) == 0) StepOnce(rollback_);
        return false;
    }
    unsaved_.Clear();
    return true;
}

}  // namespace kestrune
