// Preference store: kinds and missing keys on both stores, a write surviving SIGKILL of its
// process, another process's writes seen at once, six processes starting on one new store, bad
// files moved aside, our own files never moved aside and damaged ones salvaged, unusable paths
// falling back to memory, read-only and locked files, a save blocked by a lock held for the run,
// the claim of a store by a running copy, and the user data folder.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "platform/data_paths.h"
#include "platform/internal/prefs_sqlite.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/prefs_claim.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

std::string LastLine(const Log& log) { return log.Recent().empty() ? "" : log.Recent().back(); }

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Runs `body` in a forked child and returns its wait status. The child never returns into the
// test framework; `body` ends it (exit code or a signal). Fork before this process opens any
// store: SQLite connections must not cross a fork.
int RunInChild(const std::function<void()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    EXPECT_GT(pid, 0) << "fork failed";
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return status;
}

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kestrune-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "prefs.sqlite3").string();
        log_.SetEcho(false);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path dir_;
    std::string path_;
    Log log_;
};

// Every read of every kind after a table of writes, including overwrites with another kind.
void ExpectKindsAndMissingKeys(const Prefs& prefs) {
    EXPECT_EQ(prefs.GetInt("Elo"), 1000);
    EXPECT_EQ(prefs.GetFloat("Elo"), 0.0f);  // stored as int: other kinds read as zero
    EXPECT_EQ(prefs.GetString("Elo"), "");
    EXPECT_EQ(prefs.GetInt("elo"), 0);  // keys are case-sensitive
    EXPECT_FALSE(prefs.HasKey("elo"));
    EXPECT_EQ(prefs.GetInt("Never"), 0);
    EXPECT_EQ(prefs.GetFloat("Never"), 0.0f);
    EXPECT_EQ(prefs.GetString("Never"), "");
    EXPECT_FALSE(prefs.HasKey("Never"));

    EXPECT_EQ(prefs.GetInt("Min"), INT_MIN);
    EXPECT_EQ(prefs.GetInt("Max"), INT_MAX);
    EXPECT_EQ(prefs.GetFloat("Tenth"), 0.1f);
    EXPECT_EQ(prefs.GetFloat("Big"), FLT_MAX);
    EXPECT_EQ(prefs.GetFloat("Tiny"), FLT_TRUE_MIN);
    EXPECT_TRUE(std::signbit(prefs.GetFloat("NegZero")));
    EXPECT_EQ(prefs.GetFloat("Inf"), INFINITY);
    EXPECT_TRUE(std::isnan(prefs.GetFloat("NaN")));

    EXPECT_EQ(prefs.GetString("ModeGame"), "Arcade");
    EXPECT_EQ(prefs.GetString("Empty"), "");
    EXPECT_TRUE(prefs.HasKey("Empty"));
    EXPECT_EQ(prefs.GetString("Bytes"), std::string("a\0b\n\xff", 5));
    EXPECT_EQ(prefs.GetInt("'; DROP TABLE prefs; --"), 7);  // a key is only ever a bound value
    EXPECT_EQ(prefs.GetInt(""), 3);

    EXPECT_EQ(prefs.GetInt("Changed"), 0);  // was an int, now a string
    EXPECT_EQ(prefs.GetString("Changed"), "now text");
    EXPECT_EQ(prefs.GetFloat("Volume"), 0.25f);  // overwritten twice
}

void WriteKindsTable(Prefs& prefs) {
    prefs.SetInt("Elo", 1000);
    prefs.SetInt("Min", INT_MIN);
    prefs.SetInt("Max", INT_MAX);
    prefs.SetFloat("Tenth", 0.1f);
    prefs.SetFloat("Big", FLT_MAX);
    prefs.SetFloat("Tiny", FLT_TRUE_MIN);
    prefs.SetFloat("NegZero", -0.0f);
    prefs.SetFloat("Inf", INFINITY);
    prefs.SetFloat("NaN", NAN);
    prefs.SetString("ModeGame", "Arcade");
    prefs.SetString("Empty", "");
    prefs.SetString("Bytes", std::string("a\0b\n\xff", 5));
    prefs.SetInt("'; DROP TABLE prefs; --", 7);
    prefs.SetInt("", 3);
    prefs.SetInt("Changed", 5);
    prefs.SetString("Changed", "now text");
    prefs.SetFloat("Volume", 1.0f);
    prefs.SetFloat("Volume", 0.5f);
    prefs.SetFloat("Volume", 0.25f);
}

TEST_F(PrefsTest, KindsAndMissingKeysInMemoryAndInTheFileAcrossRuns) {
    {
        SCOPED_TRACE("in memory");
        Prefs memory = Prefs::InMemory();
        EXPECT_EQ(memory.Path(), "");
        WriteKindsTable(memory);
        ExpectKindsAndMissingKeys(memory);
    }
    {
        SCOPED_TRACE("file, same run");
        Prefs file = Prefs::Open(path_, log_);
        ASSERT_EQ(file.Path(), path_);
        WriteKindsTable(file);
        ExpectKindsAndMissingKeys(file);
        Prefs moved = std::move(file);
        EXPECT_EQ(moved.GetInt("Elo"), 1000);
    }
    {
        SCOPED_TRACE("file, next run");
        Prefs reopened = Prefs::Open(path_, log_);
        ExpectKindsAndMissingKeys(reopened);
    }
    EXPECT_FALSE(log_.Contains("error: ")) << LastLine(log_);
}

TEST_F(PrefsTest, WriteSurvivesSigkillRightAfterTheCallReturns) {
    int status = RunInChild([&] {
        Log childLog;
        childLog.SetEcho(false);
        Prefs prefs = Prefs::Open(path_, childLog);
        prefs.SetString("ModeGame", "Arcade");
        prefs.SetFloat("EffectSoundVolume", 0.75f);
        prefs.SetInt("Elo", 1000);
        prefs.SetInt("Elo", 1015);
        kill(getpid(), SIGKILL);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    Prefs prefs = Prefs::Open(path_, log_);
    ASSERT_EQ(prefs.Path(), path_);
    EXPECT_EQ(prefs.GetInt("Elo"), 1015);
    EXPECT_EQ(prefs.GetFloat("EffectSoundVolume"), 0.75f);
    EXPECT_EQ(prefs.GetString("ModeGame"), "Arcade");
}

TEST_F(PrefsTest, StoresOnOneFileSeeEachOthersWritesAtOnce) {
    // Another process: it waits for our go, writes, and tells us it is done.
    int go[2];
    int done[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(go[1]);
        close(done[0]);
        char byte = 0;
        if (read(go[0], &byte, 1) != 1) _exit(2);
        Log childLog;
        childLog.SetEcho(false);
        {
            Prefs prefs = Prefs::Open(path_, childLog);
            if (prefs.Path() != path_ || prefs.GetInt("Stage") != 4) _exit(3);
            prefs.SetInt("Elo", 985);
            prefs.SetString("Stage", "now a string");
        }
        if (write(done[1], &byte, 1) != 1) _exit(4);
        _exit(0);
    }
    // Only the child keeps these ends, so a child that dies early ends our read at once.
    close(go[0]);
    close(done[1]);

    Prefs first = Prefs::Open(path_, log_);
    first.SetInt("Stage", 4);
    EXPECT_EQ(first.GetInt("Elo"), 0);
    char byte = 1;
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    ASSERT_EQ(read(done[0], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    close(go[1]);
    close(done[0]);

    EXPECT_EQ(first.GetInt("Elo"), 985);  // no cache to go stale
    EXPECT_EQ(first.GetInt("Stage"), 0);
    EXPECT_EQ(first.GetString("Stage"), "now a string");

    // Two stores in one process behave the same.
    Prefs second = Prefs::Open(path_, log_);
    second.SetFloat("BackgroundSoundVolume", 0.5f);
    EXPECT_EQ(first.GetFloat("BackgroundSoundVolume"), 0.5f);
    first.SetInt("BackgroundSoundVolume", 1);
    EXPECT_EQ(second.GetFloat("BackgroundSoundVolume"), 0.0f);
    EXPECT_EQ(second.GetInt("BackgroundSoundVolume"), 1);
}

// Builds a SQLite file with raw SQL, for the files no game build writes.
std::string RawDatabase(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
    std::string bytes = ReadFile(path);
    fs::remove(path);
    return bytes;
}

// A real store of ours with many values, closed cleanly (the log folded into the file).
std::string GoodStore(const fs::path& path) {
    Log log;
    log.SetEcho(false);
    {
        Prefs prefs = Prefs::Open(path.string(), log);
        for (int i = 0; i < 400; ++i) prefs.SetString("AttackChar" + std::to_string(i), std::string(40, 'x'));
    }
    std::string bytes = ReadFile(path);
    fs::remove(path);
    return bytes;
}

TEST_F(PrefsTest, BadFileIsMovedAsideAndAFreshStoreStarts) {
    fs::path scratch = dir_ / "scratch.sqlite3";
    std::string good = GoodStore(scratch);
    ASSERT_GT(good.size(), 8192u);
    std::string garbage;
    for (int i = 0; i < 8192; ++i) garbage += static_cast<char>((i * 7919 + 13) & 0xff);
    std::string zeroedHeader = good;
    std::fill(zeroedHeader.begin(), zeroedHeader.begin() + 100, '\0');

    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"garbage bytes", garbage},
        {"a few text bytes", "not a database\n"},
        {"store cut after its header", good.substr(0, 100)},
        {"store cut in half", good.substr(0, good.size() / 2)},
        {"store with a zeroed header", zeroedHeader},
        {"database of another program", RawDatabase(scratch,
                                                    "CREATE TABLE scores(name TEXT, points INT);"
                                                    "INSERT INTO scores VALUES('a', 1);")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        WriteFile(path_, c.bytes);
        Log log;
        log.SetEcho(false);
        {
            Prefs prefs = Prefs::Open(path_, log);
            ASSERT_EQ(prefs.Path(), path_) << LastLine(log);
            EXPECT_TRUE(log.Contains(path_ + " is not a readable preference store")) << LastLine(log);
            EXPECT_TRUE(log.Contains("moved it to " + path_ + ".corrupt-1")) << LastLine(log);
            EXPECT_TRUE(ReadFile(path_ + ".corrupt-1") == c.bytes) << "the bad file was not kept as it was";
            EXPECT_FALSE(prefs.HasKey("AttackChar0"));
            prefs.SetInt("Elo", 1000);
        }
        Prefs reopened = Prefs::Open(path_, log);
        EXPECT_EQ(reopened.GetInt("Elo"), 1000);
        EXPECT_FALSE(log.Contains("corrupt-2"));
    }
}

TEST_F(PrefsTest, StaleLogOfABadFileGoesWithItAndTheNextBadFileTakesTheNextName) {
    // A log whose frames would rebuild the old contents if left beside the fresh store.
    fs::path scratch = dir_ / "scratch.sqlite3";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(scratch.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           "CREATE TABLE scores(name TEXT); INSERT INTO scores VALUES('old');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::string wal = ReadFile(scratch.string() + "-wal");
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
    ASSERT_FALSE(wal.empty());

    WriteFile(path_ + ".corrupt-1", "an earlier bad file");
    WriteFile(path_, "garbage that is not a database");
    WriteFile(path_ + "-wal", wal);
    Prefs prefs = Prefs::Open(path_, log_);
    ASSERT_EQ(prefs.Path(), path_);
    EXPECT_TRUE(log_.Contains("moved it to " + path_ + ".corrupt-2"));
    EXPECT_EQ(ReadFile(path_ + ".corrupt-1"), "an earlier bad file");
    EXPECT_TRUE(ReadFile(path_ + ".corrupt-2-wal") == wal) << "the stale log did not go with the bad file";
    prefs.SetInt("Elo", 1000);
    EXPECT_EQ(prefs.GetInt("Elo"), 1000);
    EXPECT_FALSE(log_.Contains("error:"));
}

// A file that carries our mark is never moved aside for what its header says: a store of a newer
// build stays exactly as it is (this run keeps its values in memory), and one that lost its table
// gets it back in place.
TEST_F(PrefsTest, FilesCarryingOurMarkAreNeverMovedAside) {
    fs::path scratch = dir_ / "scratch.sqlite3";
    std::string newer = RawDatabase(scratch,
                                    "PRAGMA application_id=1263752274; PRAGMA user_version=7;"
                                    "CREATE TABLE prefs(x); INSERT INTO prefs VALUES(1);");
    WriteFile(path_, newer);
    {
        Prefs prefs = Prefs::Open(path_, log_);
        EXPECT_EQ(prefs.Path(), "");
        EXPECT_TRUE(log_.Contains("a store of another build (version 7")) << LastLine(log_);
        prefs.SetInt("Elo", 1000);
        EXPECT_EQ(prefs.GetInt("Elo"), 1000);
    }
    EXPECT_TRUE(ReadFile(path_) == newer) << "a newer build's store was changed";
    EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));

    WriteFile(path_, RawDatabase(scratch,
                                 "PRAGMA application_id=1263752274; PRAGMA user_version=1;"
                                 "CREATE TABLE other(x);"));
    {
        Prefs prefs = Prefs::Open(path_, log_);
        ASSERT_EQ(prefs.Path(), path_) << LastLine(log_);
        EXPECT_TRUE(log_.Contains("lost its table; made it again")) << LastLine(log_);
        prefs.SetInt("Elo", 985);
    }
    EXPECT_EQ(Prefs::Open(path_, log_).GetInt("Elo"), 985);
    EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));
}

// Bad single values (written by another tool with the checks off) are dropped one by one, each with
// a log line, in place; the rest of the store stays and the file as it was is kept beside it. A
// store whose pages no longer all read gives the values that do read to a fresh store.
TEST_F(PrefsTest, DamagedStoreKeepsTheValuesThatReadAndTheOriginalBesideIt) {
    {
        Prefs prefs = Prefs::Open(path_, log_);
        prefs.SetInt("Elo", 1015);
        prefs.SetString("ModeGame", "Arcade");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA ignore_check_constraints=1;"
                           "INSERT INTO prefs VALUES('BadInt', 0, 'text where a number belongs');"
                           "INSERT INTO prefs VALUES('BadKind', 9, 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
    {
        Prefs prefs = Prefs::Open(path_, log_);
        ASSERT_EQ(prefs.Path(), path_) << LastLine(log_);
        EXPECT_EQ(prefs.GetInt("Elo"), 1015);
        EXPECT_EQ(prefs.GetString("ModeGame"), "Arcade");
        EXPECT_TRUE(log_.Contains("dropped \"BadInt\"")) << LastLine(log_);
        EXPECT_TRUE(log_.Contains("dropped \"BadKind\"")) << LastLine(log_);
        EXPECT_TRUE(log_.Contains("the file as it was in " + path_ + ".damaged-1")) << LastLine(log_);
        EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));
    }
    sqlite3* copy = nullptr;
    ASSERT_EQ(sqlite3_open((path_ + ".damaged-1").c_str(), &copy), SQLITE_OK);
    int rows = 0;
    sqlite3_exec(
        copy, "SELECT count(*) FROM prefs WHERE key LIKE 'Bad%'",
        [](void* n, int, char** v, char**) { return *static_cast<int*>(n) = std::atoi(v[0]), 0; }, &rows, nullptr);
    sqlite3_close(copy);
    EXPECT_EQ(rows, 2) << "the copy beside it is not the file as it was";

    // A store with a page of garbage in it: the values on the pages read before it are kept.
    fs::path scratch = dir_ / "scratch.sqlite3";
    std::string good = GoodStore(scratch);
    std::string broken = good;
    constexpr size_t kPage = 4096;
    ASSERT_GE(broken.size(), 4 * kPage);
    size_t page = (broken.size() / kPage - 2) * kPage;
    for (size_t i = 0; i < kPage; ++i) broken[page + i] = static_cast<char>((i * 7919 + 13) & 0xff);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    WriteFile(path_, broken);
    Log log;
    log.SetEcho(false);
    Prefs prefs = Prefs::Open(path_, log);
    ASSERT_EQ(prefs.Path(), path_) << LastLine(log);
    EXPECT_TRUE(ReadFile(path_ + ".corrupt-1") == broken) << "the damaged file was not kept as it was";
    EXPECT_TRUE(log.Contains("value(s) that read well")) << LastLine(log);
    int kept = 0;
    for (int i = 0; i < 400; ++i) kept += prefs.GetString("AttackChar" + std::to_string(i)) == std::string(40, 'x');
    EXPECT_GT(kept, 0) << ::testing::PrintToString(log.Recent());
    EXPECT_LT(kept, 400);
}

// Runs `body` in a child that cannot write what root could (the test may run as root): it drops
// to the nobody user first.
int RunAsUnprivilegedChild(const std::function<int()>& body) {
    return RunInChild([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
        _exit(body());
    });
}

// A store that can be read but not written: its values read, writes hold for the run, and the
// log names the real cause ("Permission denied"), once.
TEST_F(PrefsTest, UnwritableStoreOpensReadOnlyAndNamesTheRealCause) {
    {
        Prefs prefs = Prefs::Open(path_, log_);
        prefs.SetInt("Elo", 1015);
    }
    fs::path locked = dir_ / "locked";
    fs::create_directory(locked);
    fs::copy_file(path_, locked / "prefs.sqlite3");
    chmod(dir_.c_str(), 0755);
    chmod((locked / "prefs.sqlite3").c_str(), 0444);
    chmod(locked.c_str(), 0555);
    std::string lockedPath = (locked / "prefs.sqlite3").string();
    std::string missing = (locked / "new.sqlite3").string();
    int status = RunAsUnprivilegedChild([&] {
        Log log;
        log.SetEcho(false);
        {
            Prefs prefs = Prefs::Open(lockedPath, log);
            prefs.AttachLog(log);
            if (prefs.Path() != lockedPath) return std::fprintf(stderr, "%s\n", LastLine(log).c_str()), 10;
            if (prefs.GetInt("Elo") != 1015) return 11;
            prefs.SetInt("Elo", 1030);
            prefs.SetInt("Victory", 1);
            if (prefs.GetInt("Elo") != 1030 || prefs.GetInt("Victory") != 1) return 12;
            if (!log.Contains("cannot write " + lockedPath + " (Permission denied)")) return 13;
        }
        Prefs fresh = Prefs::Open(missing, log);
        if (fresh.Path() != "") return 20;
        if (!log.Contains("cannot create it: folder " + locked.string() + ": Permission denied")) return 21;
        if (log.Contains("No such file or directory")) return 22;
        return 0;
    });
    chmod(locked.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the return codes in the child";
}

// A file locked by another program at opening: this run starts in memory, tries the file again at
// most once a second with later writes, and carries the values written meanwhile into it.
TEST_F(PrefsTest, StoreLockedAtOpeningIsTriedAgainAndGetsTheHeldValues) {
    {
        Prefs prefs = Prefs::Open(path_, log_);
        prefs.SetInt("Elo", 1015);
    }
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &blocker), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(blocker, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(blocker);
    auto start = std::chrono::steady_clock::now();
    Prefs prefs = Prefs::Open(path_, log_);
    auto waited = std::chrono::steady_clock::now() - start;
    prefs.AttachLog(log_);
    EXPECT_EQ(prefs.Path(), "");
    EXPECT_TRUE(log_.Contains("is locked by another program")) << LastLine(log_);
    EXPECT_LT(waited, std::chrono::milliseconds(1500)) << "the lock wait is meant to be about 200 ms";
    // Meanwhile the game reads an empty store: the main menu writes its first-run rating.
    EXPECT_EQ(prefs.GetInt("Elo"), 0);
    prefs.SetInt("Elo", 1000);
    prefs.SetInt("ScorePlayer", 1);
    prefs.SetInt("ScorePlayer", 2);  // within the second: not tried again
    ASSERT_EQ(sqlite3_close(blocker), SQLITE_OK);
    std::this_thread::sleep_for(SqliteStore::kRetryAfter + std::chrono::milliseconds(50));
    prefs.SetInt("ScoreEnemy", 1);
    EXPECT_EQ(prefs.Path(), path_) << LastLine(log_);
    EXPECT_TRUE(log_.Contains("is no longer locked; using it"));
    EXPECT_EQ(prefs.GetInt("Elo"), 1015) << "the saved rating is not replaced by one set while it could not be read";
    EXPECT_TRUE(log_.Contains("kept the saved value of Elo")) << LastLine(log_);
    Prefs other = Prefs::Open(path_, log_);
    EXPECT_EQ(other.GetInt("Elo"), 1015);
    EXPECT_EQ(other.GetInt("ScorePlayer"), 2);
    EXPECT_EQ(other.GetInt("ScoreEnemy"), 1);
}

// Six processes start on one new store at once, each opening it and writing ten values, for 25
// rounds (each on a new store): every value of every process is there afterwards, and no process
// fell back to memory or moved a store aside.
TEST_F(PrefsTest, SixProcessesStartingOnOneNewStoreLoseNothing) {
    constexpr int kProcesses = 6;
    constexpr int kValues = 10;
    constexpr int kRounds = 25;
    int lost = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string path = (dir_ / ("round" + std::to_string(round) + ".sqlite3")).string();
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                close(go[1]);
                char byte;
                if (read(go[0], &byte, 1) != 0) _exit(2);  // the parent closing its end is the start
                Log log;
                log.SetEcho(false);
                Prefs prefs = Prefs::Open(path, log);
                if (prefs.Path() != path) _exit(3);
                for (int v = 0; v < kValues; ++v) {
                    prefs.SetInt("Copy" + std::to_string(p) + "Value" + std::to_string(v), p * 100 + v);
                }
                if (log.Contains("moved it to") || log.Contains("kept in memory") || log.Contains("error")) _exit(4);
                _exit(0);
            }
            children.push_back(pid);
        }
        close(go[0]);
        close(go[1]);
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        Prefs prefs = Prefs::Open(path, log_);
        ASSERT_EQ(prefs.Path(), path);
        for (int p = 0; p < kProcesses; ++p) {
            for (int v = 0; v < kValues; ++v) {
                lost += prefs.GetInt("Copy" + std::to_string(p) + "Value" + std::to_string(v)) != p * 100 + v;
            }
        }
        EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
    }
    EXPECT_EQ(lost, 0);
}

// A running copy claims its store; a second copy on the default store takes profile 2 beside it,
// and one naming the store itself shares it. A claim ends with its holder, process or not.
TEST_F(PrefsTest, RunningCopyClaimsItsStoreAndASecondCopyTakesTheNextProfile) {
    struct Case {
        const char* path;
        int n;
        const char* expected;
    } names[] = {{"/d/prefs.sqlite3", 1, "/d/prefs.sqlite3"},
                 {"/d/prefs.sqlite3", 2, "/d/prefs-2.sqlite3"},
                 {"/d.v/store", 3, "/d.v/store-3"},
                 {"/d/.hidden", 2, "/d/.hidden-2"}};
    for (const Case& c : names) EXPECT_EQ(PrefsClaim::ProfilePath(c.path, c.n), c.expected);

    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[0]);
        close(release[1]);
        std::string note;
        PrefsClaim claim = PrefsClaim::FirstFree(path_, note);
        char byte = claim.Profile() == 1 && claim.Held() ? 1 : 0;
        if (write(ready[1], &byte, 1) != 1) _exit(2);
        if (read(release[0], &byte, 1) != 0) _exit(3);
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1) << "the first copy did not claim the default store";

    std::string note;
    PrefsClaim second = PrefsClaim::FirstFree(path_, note);
    EXPECT_EQ(second.Profile(), 2);
    EXPECT_EQ(second.Path(), (dir_ / "prefs-2.sqlite3").string());
    EXPECT_TRUE(second.Held());
    EXPECT_NE(note.find("this copy uses profile 2"), std::string::npos) << note;
    PrefsClaim third = PrefsClaim::FirstFree(path_, note);  // a claim in this process counts too
    EXPECT_EQ(third.Profile(), 3);
    PrefsClaim named = PrefsClaim::Exactly(path_, note);
    EXPECT_EQ(named.Path(), path_);
    EXPECT_FALSE(named.Held());
    EXPECT_NE(note.find("sharing it as --prefs asks"), std::string::npos) << note;
    Prefs prefs = Prefs::Open(std::move(second), log_);
    EXPECT_EQ(prefs.Profile(), 2);
    EXPECT_EQ(prefs.Path(), (dir_ / "prefs-2.sqlite3").string());

    close(release[1]);  // the first copy ends
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(ready[0]);
    PrefsClaim again = PrefsClaim::FirstFree(path_, note);
    EXPECT_EQ(again.Profile(), 1);
    EXPECT_TRUE(again.Held());
    EXPECT_EQ(note, "");
}

TEST_F(PrefsTest, UnusablePathFallsBackToMemory) {
    WriteFile(dir_ / "plain-file", "x");
    fs::create_directory(dir_ / "folder");
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"parent is a file", (dir_ / "plain-file" / "prefs.sqlite3").string()},
        {"parent missing", (dir_ / "missing" / "prefs.sqlite3").string()},
        {"path is a folder", (dir_ / "folder").string()},
        {"no path", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        log.SetEcho(false);
        Prefs prefs = Prefs::Open(c.path, log);
        EXPECT_EQ(prefs.Path(), "");
        EXPECT_TRUE(log.Contains("cannot use " + c.path)) << LastLine(log);
        EXPECT_TRUE(log.Contains("kept in memory"));
        prefs.SetInt("Elo", 1000);
        EXPECT_EQ(prefs.GetInt("Elo"), 1000);
    }
    // An empty path must not leave a store or its lock file in the folder the run started in.
    EXPECT_FALSE(fs::exists(".lock"));
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));  // nothing was moved aside
    EXPECT_FALSE(fs::exists(dir_ / "folder.corrupt-1"));
}

// A write that keeps failing costs one lock wait, then is held without waiting again until the
// retry a second later, so frames do not stall one after another; the log says it once.
TEST_F(PrefsTest, SaveBlockedByAnotherProgramHoldsForTheRunAndIsSavedWithALaterWrite) {
    Prefs prefs = Prefs::Open(path_, log_);
    prefs.AttachLog(log_);
    prefs.SetInt("ScorePlayer", 1);

    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &blocker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto start = std::chrono::steady_clock::now();
    prefs.SetInt("ScorePlayer", 2);
    auto firstWait = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(log_.Contains("cannot save \"ScorePlayer\" to " + path_ + ": database is locked")) << LastLine(log_);
    EXPECT_GE(firstWait, SqliteStore::kBusyWait);
    start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 30; ++frame) prefs.SetInt("ScorePlayer", 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, SqliteStore::kBusyWait) << "every write waited again";
    EXPECT_EQ(prefs.GetInt("ScorePlayer"), 2);
    ASSERT_EQ(sqlite3_exec(blocker, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_close(blocker), SQLITE_OK);

    std::this_thread::sleep_for(SqliteStore::kRetryAfter + std::chrono::milliseconds(50));
    prefs.SetInt("ScoreEnemy", 1);
    EXPECT_TRUE(log_.Contains("works again")) << LastLine(log_);
    Prefs other = Prefs::Open(path_, log_);
    EXPECT_EQ(other.GetInt("ScorePlayer"), 2);
    EXPECT_EQ(other.GetInt("ScoreEnemy"), 1);
}

// Sets (or unsets, for nullptr) an environment variable for one scope.
class EnvOverride {
public:
    EnvOverride(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        if (old != nullptr) old_ = old;
        hadOld_ = old != nullptr;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvOverride() {
        if (hadOld_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

TEST_F(PrefsTest, UserDataDirFollowsXdgThenHomeAndIsCreated) {
    std::string xdg = (dir_ / "xdg" / "deeper").string();
    std::string home = (dir_ / "home").string();
    EnvOverride homeOverride("HOME", home.c_str());
    {
        EnvOverride xdgOverride("XDG_DATA_HOME", xdg.c_str());
        EXPECT_EQ(UserDataDir(), xdg + "/kestrune");
        EXPECT_TRUE(fs::is_directory(xdg + "/kestrune"));
    }
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        EnvOverride xdgOverride("XDG_DATA_HOME", ignored);
        EXPECT_EQ(UserDataDir(), home + "/.local/share/kestrune");
        EXPECT_TRUE(fs::is_directory(home + "/.local/share/kestrune"));
    }
}

}  // namespace
}  // namespace kestrune
