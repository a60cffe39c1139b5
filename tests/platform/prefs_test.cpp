// Preference store: kinds and missing keys on both stores, a write surviving SIGKILL of its
// process, another process's writes seen at once, bad files moved aside, unusable paths falling
// back to memory, a save blocked by a lock held for the run, and the user data folder.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/data_paths.h"
#include "platform/log.h"
#include "platform/prefs.h"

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
    EXPECT_EQ(prefs.GetFloat("Elo"), 0.0f);   // stored as int: other kinds read as zero
    EXPECT_EQ(prefs.GetString("Elo"), "");
    EXPECT_EQ(prefs.GetInt("elo"), 0);        // keys are case-sensitive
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
        {"database of another program", RawDatabase(scratch, "CREATE TABLE scores(name TEXT, points INT);"
                                                             "INSERT INTO scores VALUES('a', 1);")},
        {"our mark, another version", RawDatabase(scratch, "PRAGMA application_id=1263752274;"
                                                           "PRAGMA user_version=7; CREATE TABLE prefs(x);")},
        {"our mark, no table", RawDatabase(scratch, "PRAGMA application_id=1263752274;"
                                                    "PRAGMA user_version=1; CREATE TABLE other(x);")},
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
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));  // nothing was moved aside
    EXPECT_FALSE(fs::exists(dir_ / "folder.corrupt-1"));
}

TEST_F(PrefsTest, SaveBlockedByAnotherProgramHoldsForTheRunAndIsSavedWithTheNextWrite) {
    Prefs prefs = Prefs::Open(path_, log_);
    prefs.AttachLog(log_);
    prefs.SetInt("ScorePlayer", 1);

    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &blocker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    prefs.SetInt("ScorePlayer", 2);
    EXPECT_TRUE(log_.Contains("cannot save \"ScorePlayer\" to " + path_ + ": database is locked"))
        << LastLine(log_);
    EXPECT_EQ(prefs.GetInt("ScorePlayer"), 2);
    ASSERT_EQ(sqlite3_exec(blocker, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_close(blocker), SQLITE_OK);

    prefs.SetInt("ScoreEnemy", 1);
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
