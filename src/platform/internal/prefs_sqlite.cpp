// Opening, checking, reading and writing the preference file, and moving a bad file aside.
// Every statement is prepared once with bound parameters: keys and strings come from outside.
#include "platform/internal/prefs_sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace kestrune {

namespace {

constexpr int kApplicationId = 0x4b535452;  // "KSTR" in the file header marks our stores
constexpr int kSchemaVersion = 1;
// The game's own writes hold the write lock for microseconds, the checkpoint thread for about one
// disk sync; a lock held longer than the wait is another program's, and the value is kept for later.
constexpr auto kBusyStep = std::chrono::microseconds(100);
// Copies opening one new store together take turns switching it to write-ahead logging.
constexpr auto kWalSwitchWait = std::chrono::milliseconds(2000);
// The game stores short words and numbers; anything this long is a bug, not a preference.
constexpr std::size_t kMaxBytes = 1u << 20;

// An untyped column keeps each value exactly as bound; the check keeps kind and value in step
// even against edits by other tools. A float that is not a number is kept as NULL, since SQLite
// cannot keep NaN in a REAL.
#define KESTRUNE_PREFS_ROW_RULE                                                              \
    "((kind = 0 AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)" \
    " OR (kind = 1 AND typeof(value) IN ('real', 'null'))"                                   \
    " OR (kind = 2 AND typeof(value) = 'text'))"
constexpr const char* kSchema =
    "CREATE TABLE prefs("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " value,"
    " CHECK " KESTRUNE_PREFS_ROW_RULE ") WITHOUT ROWID";
// A row that breaks the rule (written by another tool with the checks off) is dropped on repair.
constexpr const char* kBadRows = "SELECT key FROM prefs WHERE NOT " KESTRUNE_PREFS_ROW_RULE;
constexpr const char* kDeleteBadRows = "DELETE FROM prefs WHERE NOT " KESTRUNE_PREFS_ROW_RULE;
#undef KESTRUNE_PREFS_ROW_RULE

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
// meets the checkpoint thread's brief lock wait about as long as the lock is held. The limit is a
// time, not a number of tries: a sleep on a loaded machine lasts longer than asked.
int WaitInShortSteps(void* since, int tries) {
    auto& start = *static_cast<std::chrono::steady_clock::time_point*>(since);
    auto now = std::chrono::steady_clock::now();
    if (tries == 0) start = now;
    if (now - start >= SqliteStore::kBusyWait) return 0;
    std::this_thread::sleep_for(kBusyStep);
    return 1;
}

bool IsBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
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

// Runs a fixed statement of ours (no outside input) that yields one text in its first row.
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
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return 0;
    if (errno != ENOENT) return -1;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 1 : -1;
}

// SQLite reports the last system error of an open, which after a refused read-write open is the
// read-only attempt's "No such file or directory". Ask the system ourselves why the file cannot be
// written: the file, or for a missing file its folder.
std::string WriteRefusal(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != ENOENT) {
        return std::strerror(errno);
    } else {
        size_t slash = path.find_last_of('/');
        std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0) return "folder " + folder + ": " + std::strerror(errno);
        if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
        if (::access(folder.c_str(), W_OK | X_OK) != 0) return "folder " + folder + ": " + std::strerror(errno);
    }
    return "";
}

// A URI that opens `path` as a file nobody writes: the only way to read a store kept with a
// write-ahead log when its folder forbids making the log's index file.
std::string ImmutableUri(const std::string& path) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += kHex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The application id in a file's own header, for a file SQLite refuses to read: a store of ours
// that is damaged is salvaged, not treated as a stranger's.
bool HeaderCarriesOurId(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char header[100];
    ssize_t got = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof header)) return false;
    if (std::memcmp(header, "SQLite format 3", 16) != 0) return false;
    uint32_t id = (uint32_t(header[68]) << 24) | (uint32_t(header[69]) << 16) | (uint32_t(header[70]) << 8) |
                  uint32_t(header[71]);
    return id == static_cast<uint32_t>(kApplicationId);
}

struct Identity {
    int64_t applicationId = 0;
    int64_t version = 0;
    int64_t objects = 0;  // rows of sqlite_master
    int64_t columns = 0;  // of ours found in a table "prefs"
    bool hasTable = false;
};

// One statement, so one read transaction: a copy creating the store at the same moment is seen
// either before its commit (a fresh file) or after it (our store), never half way.
int ReadIdentity(sqlite3* db, Identity& id) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                "SELECT (SELECT application_id FROM pragma_application_id()),"
                                " (SELECT user_version FROM pragma_user_version()),"
                                " (SELECT count(*) FROM sqlite_master),"
                                " (SELECT count(*) FROM pragma_table_info('prefs')"
                                "   WHERE name IN ('key', 'kind', 'value')),"
                                " (SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs')",
                                -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            id.applicationId = sqlite3_column_int64(statement, 0);
            id.version = sqlite3_column_int64(statement, 1);
            id.objects = sqlite3_column_int64(statement, 2);
            id.columns = sqlite3_column_int64(statement, 3);
            id.hasTable = sqlite3_column_int64(statement, 4) > 0;
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return rc;
}

// A row's value as the game wrote it, or empty for a value no game build writes.
std::optional<PrefValue> RowValue(sqlite3_stmt* row, int kindColumn) {
    int64_t kind = sqlite3_column_int64(row, kindColumn);
    int type = sqlite3_column_type(row, kindColumn + 1);
    std::optional<PrefValue> value;
    if (kind == 0 && type == SQLITE_INTEGER) {
        int64_t v = sqlite3_column_int64(row, kindColumn + 1);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
            value.emplace(std::in_place_index<0>, static_cast<int>(v));
        }
    } else if (kind == 1 && type == SQLITE_NULL) {
        value.emplace(std::in_place_index<1>, std::numeric_limits<float>::quiet_NaN());
    } else if (kind == 1 && type == SQLITE_FLOAT) {
        double v = sqlite3_column_double(row, kindColumn + 1);
        if (!std::isfinite(v) || std::fabs(v) <= std::numeric_limits<float>::max()) {
            value.emplace(std::in_place_index<1>, static_cast<float>(v));
        }
    } else if (kind == 2 && type == SQLITE_TEXT) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(row, kindColumn + 1));
        int bytes = sqlite3_column_bytes(row, kindColumn + 1);
        value.emplace(std::in_place_index<2>, text != nullptr ? text : "", static_cast<std::size_t>(bytes));
    }
    return value;
}

std::string KeyOf(sqlite3_stmt* row) {
    const unsigned char* key = sqlite3_column_text(row, 0);
    return key != nullptr ? std::string(reinterpret_cast<const char*>(key), sqlite3_column_bytes(row, 0)) : "";
}

// Every row that reads well, in key order; a row no game build writes gets one log line. Returns
// SQLITE_OK when the whole table was read.
int ReadAllRows(sqlite3* db, const std::string& path, std::vector<std::pair<std::string, PrefValue>>& rows, Log& log) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &statement, nullptr);
    while (rc == SQLITE_OK) {
        int step = sqlite3_step(statement);
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) {
            rc = step;
            break;
        }
        std::string key = KeyOf(statement);
        if (std::optional<PrefValue> value = RowValue(statement, 1)) {
            rows.emplace_back(std::move(key), std::move(*value));
        } else {
            log.Warning("prefs: " + path + ": dropped \"" + key.substr(0, 64) + "\", a value no game build writes");
        }
    }
    sqlite3_finalize(statement);
    return rc;
}

std::string CopyBesidePath(const std::string& path) {
    for (int n = 1; n <= 1000; ++n) {
        std::string candidate = path + ".damaged-" + std::to_string(n);
        if (!FileExists(candidate)) return candidate;
    }
    return "";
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

void SqliteStore::ReportInfo(const std::string& line) const {
    if (log_ != nullptr) {
        log_->Info(line);
    } else {
        std::fprintf(stderr, "%s\n", EscapeLogText(line).c_str());
    }
}

bool SqliteStore::PrepareStatements(int& rc) {
    struct {
        sqlite3_stmt** slot;
        const char* sql;
    } statements[] = {
        {&select_, "SELECT kind, value FROM prefs WHERE key = ?1"},
        {&upsert_,
         "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
    };
    for (auto& s : statements) {
        rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.slot, nullptr);
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

void SqliteStore::FinalizeStatements() {
    for (sqlite3_stmt** statement : {&select_, &upsert_, &begin_, &commit_, &rollback_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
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
        OpenStatus status = IsContentError(rc) ? OpenStatus::NotAStore
                            : IsBusy(rc)       ? OpenStatus::Busy
                                               : OpenStatus::Unusable;
        return fail(status, ErrorText(db, rc));
    };
    if (path.empty()) return fail(OpenStatus::Unusable, "no file named");

    std::unique_ptr<SqliteStore> store(new SqliteStore(path));
    // To SQLite a name starting with ':' can mean a temporary database; this is always a file.
    std::string filePath = path[0] == ':' ? "./" + path : path;
    int rc = sqlite3_open_v2(filePath.c_str(), &store->db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string refusal;
    if (rc != SQLITE_OK || sqlite3_db_readonly(store->db_, "main") == 1) {
        // Not writable: read what is saved, if anything is.
        refusal = WriteRefusal(filePath);
        std::string sqliteError = ErrorText(store->db_, rc);
        sqlite3_close(store->db_);
        store->db_ = nullptr;
        if (!FileExists(filePath)) {
            return fail(OpenStatus::Unusable, refusal.empty() ? sqliteError : "cannot create it: " + refusal);
        }
        rc = sqlite3_open_v2(filePath.c_str(), &store->db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            std::string why = ErrorText(store->db_, rc);
            return fail(OpenStatus::Unusable, refusal.empty() ? why : refusal);
        }
        store->readOnly_ = true;
        if (refusal.empty()) refusal = "the file is read-only";
    }
    sqlite3* db = store->db_;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_handler(db, WaitInShortSteps, &store->busySince_);
    // Until the file is accepted, closing must not fold a log found beside it into it: a bad file
    // is moved aside exactly as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Look before changing anything, so a file of another program is moved aside untouched.
    Identity id;
    rc = ReadIdentity(db, id);
    if (store->readOnly_ && ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN)) {
        // A read-only store with a write-ahead log in a folder we cannot write: read it as it is.
        sqlite3_close(db);
        store->db_ = nullptr;
        rc = sqlite3_open_v2(ImmutableUri(filePath).c_str(), &store->db_,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        db = store->db_;
        if (rc != SQLITE_OK) return fail(OpenStatus::Unusable, refusal + "; " + ErrorText(db, rc));
        sqlite3_extended_result_codes(db, 1);
        rc = ReadIdentity(db, id);
    }
    if (IsContentError(rc) && HeaderCarriesOurId(filePath)) {
        std::string why = ErrorText(db, rc);
        ReadAllRows(db, path, result.salvaged, log);
        return fail(OpenStatus::Damaged, why);
    }
    if (rc != SQLITE_OK) return failWith(db, rc);
    bool fresh = id.applicationId == 0 && id.version == 0 && id.objects == 0;
    if (!fresh && id.applicationId != kApplicationId) {
        return fail(OpenStatus::NotAStore,
                    "a SQLite database of another program, application id " + std::to_string(id.applicationId));
    }
    // From here on the file carries our mark: it is never moved aside for what it says about itself.
    if (!fresh && id.version != kSchemaVersion) {
        return fail(OpenStatus::Unusable, "a store of another build (version " + std::to_string(id.version) +
                                              ", this build reads version " + std::to_string(kSchemaVersion) +
                                              "), left as it is");
    }
    if (!fresh && id.hasTable && id.columns != 3) {
        return fail(OpenStatus::Unusable, "our mark but not our table, left as it is");
    }
    if (store->readOnly_ && (fresh || !id.hasTable)) {
        return fail(OpenStatus::Unusable, "cannot write it (" + refusal + ") and it holds no values yet");
    }

    std::string mode;
    if (!store->readOnly_) {
        // Switching a new store to write-ahead logging needs the file to itself for a moment and
        // fails "busy" at once, without the lock wait, while another copy opens it: try again.
        auto giveUpAt = std::chrono::steady_clock::now() + kWalSwitchWait;
        for (;;) {
            rc = QueryText(db, "PRAGMA journal_mode=WAL", mode);
            if (!IsBusy(rc) || std::chrono::steady_clock::now() >= giveUpAt) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (IsBusy(rc)) rc = QueryText(db, "PRAGMA journal_mode", mode);
        if (rc != SQLITE_OK) return failWith(db, rc);
        // Synchronous NORMAL in WAL mode: a commit is a write() into the log and no fsync. Once the
        // call returns the bytes are the kernel's, so a killed game loses nothing; only a power cut
        // or a kernel crash can drop the last commits, and the file stays whole. FULL adds an fsync
        // to every write: measured by bench/prefs_write at 0.25 ms a write on this machine's SSD
        // against 0.02 ms for NORMAL, and tens of milliseconds on a spinning disk or a slow card, a
        // frame stall. The checkpoint thread syncs the log and the file soon after each burst.
        rc = Exec(db, "PRAGMA synchronous=NORMAL");
        if (rc != SQLITE_OK) return failWith(db, rc);
    }

    if (!store->readOnly_ && (fresh || !id.hasTable)) {
        // Another program may create the store at once; the write lock makes one of them first.
        rc = Exec(db, "BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) rc = ReadIdentity(db, id);
        if (rc == SQLITE_OK && (id.applicationId == 0 || id.applicationId == kApplicationId) && !id.hasTable &&
            (id.objects == 0 || id.applicationId == kApplicationId)) {
            if (!fresh) log.Warning("prefs: " + path + " carries our mark but lost its table; made it again");
            rc = Exec(db, kSchema);
            if (rc == SQLITE_OK) rc = Exec(db, "PRAGMA application_id=" + std::to_string(kApplicationId));
            if (rc == SQLITE_OK) rc = Exec(db, "PRAGMA user_version=" + std::to_string(kSchemaVersion));
            if (rc == SQLITE_OK) id.applicationId = kApplicationId;
        }
        if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
        if (rc != SQLITE_OK) {
            OpenResult failed = failWith(db, rc);
            if (sqlite3_get_autocommit(db) == 0) Exec(db, "ROLLBACK");
            return failed;
        }
        if (id.applicationId != kApplicationId) {
            return fail(OpenStatus::NotAStore,
                        "a SQLite database of another program, application id " + std::to_string(id.applicationId));
        }
    } else {
        std::string check;
        rc = QueryText(db, "PRAGMA quick_check", check);
        if (IsContentError(rc)) return fail(OpenStatus::Damaged, ErrorText(db, rc));
        if (rc != SQLITE_OK) return failWith(db, rc);
        if (check != "ok") {
            // Read every row; when all of them read, the damage is in single values: drop those
            // in place, keeping a copy of the file as it was beside it.
            std::vector<std::pair<std::string, PrefValue>> rows;
            rc = ReadAllRows(db, path, rows, log);
            if (rc != SQLITE_OK) {
                result.salvaged = std::move(rows);
                return fail(OpenStatus::Damaged, check + "; " + ErrorText(db, rc));
            }
            if (!store->readOnly_) {
                std::string copy = CopyBesidePath(path);
                sqlite3_stmt* vacuum = nullptr;
                rc = copy.empty() ? SQLITE_CANTOPEN : sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &vacuum, nullptr);
                if (rc == SQLITE_OK) rc = sqlite3_bind_text(vacuum, 1, copy.c_str(), -1, SQLITE_TRANSIENT);
                if (rc == SQLITE_OK) rc = sqlite3_step(vacuum);
                sqlite3_finalize(vacuum);
                if (rc != SQLITE_DONE) {
                    return fail(OpenStatus::Unusable,
                                "damaged (" + check + ") and no copy can be kept before repair: " + ErrorText(db, rc));
                }
                sqlite3_stmt* bad = nullptr;
                rc = sqlite3_prepare_v2(db, kBadRows, -1, &bad, nullptr);
                while (rc == SQLITE_OK && sqlite3_step(bad) == SQLITE_ROW) {
                    log.Warning("prefs: " + path + ": dropped \"" + KeyOf(bad).substr(0, 64) +
                                "\", a value no game build writes");
                }
                sqlite3_finalize(bad);
                rc = Exec(db, "BEGIN IMMEDIATE");
                if (rc == SQLITE_OK) rc = Exec(db, kDeleteBadRows);
                if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
                if (rc != SQLITE_OK && sqlite3_get_autocommit(db) == 0) Exec(db, "ROLLBACK");
                std::string again;
                if (rc == SQLITE_OK) rc = QueryText(db, "PRAGMA quick_check", again);
                if (rc != SQLITE_OK || again != "ok") {
                    result.salvaged = std::move(rows);
                    return fail(OpenStatus::Damaged, check + (rc != SQLITE_OK ? "; " + ErrorText(db, rc) : ""));
                }
                log.Warning("prefs: " + path + " held values no game build writes (" + check +
                            "); kept the rest, and the file as it was in " + copy);
            }
        }
    }

    if (!store->PrepareStatements(rc)) {
        // Our mark but not our table: some other program's file after all.
        if ((rc & 0xff) == SQLITE_ERROR) return fail(OpenStatus::Unusable, ErrorText(db, rc) + ", left as it is");
        return failWith(db, rc);
    }

    store->wal_ = mode == "wal";
    if (store->readOnly_) {
        log.Warning("prefs: cannot write " + path + " (" + refusal +
                    "); reading the saved values from it, keeping changes in memory and saving them when it "
                    "can be written");
    } else if (store->wal_) {
        std::string error;
        if (store->checkpointer_.Start(filePath, error)) {
            store->checkpointing_ = true;
            sqlite3_wal_autocheckpoint(db, 0);
        } else {
            log.Warning("prefs: " + path + ": no background checkpoints (" + error + "); writes run them now and then");
        }
    } else {
        log.Warning("prefs: " + path + ": the file system refuses write-ahead logging (journal mode " + mode +
                    "); every write waits for the disk");
    }
    // Accepted: the last connection to close folds the log into the file and removes it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (!store->readOnly_) log.Info("prefs: using " + path);
    result.store = std::move(store);
    result.status = OpenStatus::Ok;
    return result;
}

SqliteStore::~SqliteStore() {
    if (!unsaved_.Empty() && upsert_ != nullptr) {
        std::string error;
        if ((readOnly_ && !ReopenWritable(error)) || !Flush(error)) {
            ReportError("prefs: cannot save " + std::to_string(unsaved_.Entries().size()) + " value(s) to " + path_ +
                        " before closing: " + error + "; they are lost");
        }
    }
    checkpointer_.Stop();
    FinalizeStatements();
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
    return RowValue(select_, 0);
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
    auto now = std::chrono::steady_clock::now();
    if (saveFailing_ && now < retryAt_) return;  // held with the others until the next try
    std::string error;
    bool saved = (!readOnly_ || ReopenWritable(error)) && Flush(error);
    if (!saved) {
        retryAt_ = now + kRetryAfter;
        if (!saveFailing_ && !readOnly_) {
            ReportError("prefs: cannot save \"" + key + "\" to " + path_ + ": " + error +
                        "; values hold for this run and saving is tried again every second");
        }
        saveFailing_ = true;
        return;
    }
    if (saveFailing_) ReportInfo("prefs: saving to " + path_ + " works again; the held values are saved");
    saveFailing_ = false;
    if (checkpointing_) checkpointer_.Notify();
}

// A read-only store whose file became writable (its permissions fixed) takes a read-write
// connection in place of the read-only one.
bool SqliteStore::ReopenWritable(std::string& error) {
    std::string filePath = path_[0] == ':' ? "./" + path_ : path_;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(filePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK || sqlite3_db_readonly(db, "main") == 1) {
        std::string refusal = WriteRefusal(filePath);
        error = refusal.empty() ? ErrorText(db, rc) : refusal;
        sqlite3_close(db);
        return false;
    }
    FinalizeStatements();
    sqlite3_close(db_);
    db_ = db;
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_handler(db_, WaitInShortSteps, &busySince_);
    if (!PrepareStatements(rc)) {
        error = ErrorText(db_, rc);
        return false;
    }
    readOnly_ = false;
    return true;
}

bool SqliteStore::Flush(std::string& error) {
    if (upsert_ == nullptr) {
        error = "the store is not open";
        return false;
    }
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
