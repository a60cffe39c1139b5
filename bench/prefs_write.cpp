// Cost of a preference write and read on the game's thread, next to what the rejected choices
// would cost there: an fsync per write (synchronous FULL) and a checkpoint run inline.
// Usage: bench_prefs_write [FOLDER]   (default: a fresh folder under the working folder, so the
// figures are for a real disk rather than a memory-backed /tmp).
#include <sqlite3.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/prefs.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Stats {
    double median, p99, max;
};

Stats Summarize(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[us.size() * 99 / 100], us.back()};
}

double Micros(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
}

// Raw writes at a given synchronous level, autocheckpoint off, so only the commit is measured.
Stats RawWrites(const std::string& path, const char* synchronous, int count) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=") + synchronous +
                        "; PRAGMA wal_autocheckpoint=0; CREATE TABLE IF NOT EXISTS t(k TEXT PRIMARY KEY, v)";
    sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO t VALUES(?1, ?2)", -1, &st, nullptr);
    std::vector<double> us;
    for (int i = 0; i < count; ++i) {
        std::string key = "Key" + std::to_string(i % 40);
        auto t0 = Clock::now();
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, i);
        if (sqlite3_step(st) != SQLITE_DONE) std::fprintf(stderr, "write failed: %s\n", sqlite3_errmsg(db));
        sqlite3_reset(st);
        us.push_back(Micros(t0, Clock::now()));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return Summarize(us);
}

// One inline checkpoint after `writes` commits: what a frame would wait for without the thread.
double InlineCheckpoint(const std::string& path, int writes) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0;"
                 "CREATE TABLE IF NOT EXISTS t(k TEXT PRIMARY KEY, v)",
                 nullptr, nullptr, nullptr);
    for (int i = 0; i < writes; ++i) {
        std::string sql =
            "INSERT OR REPLACE INTO t VALUES('Key" + std::to_string(i % 40) + "', " + std::to_string(i) + ")";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    auto t0 = Clock::now();
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    double us = Micros(t0, Clock::now());
    sqlite3_close(db);
    return us;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path dir;
    if (argc > 1) {
        dir = argv[1];
    } else {
        char pattern[] = "./bench-prefs-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::perror("mkdtemp");
            return 1;
        }
        dir = pattern;
    }
    std::printf("folder: %s\n", fs::absolute(dir).c_str());
    const int kWrites = 2000;

    kestrune::Log log;
    log.SetEcho(false);
    std::vector<double> writeUs;
    std::vector<double> readUs;
    {
        kestrune::Prefs prefs = kestrune::Prefs::Open((dir / "prefs.sqlite3").string(), log);
        if (prefs.Path().empty()) {
            std::fprintf(stderr, "the store fell back to memory: %s\n", log.Recent().back().c_str());
            return 1;
        }
        for (int i = 0; i < kWrites; ++i) {
            std::string key = "Key" + std::to_string(i % 40);
            auto t0 = Clock::now();
            prefs.SetInt(key, i);
            auto t1 = Clock::now();
            volatile int v = prefs.GetInt(key);
            (void)v;
            auto t2 = Clock::now();
            writeUs.push_back(Micros(t0, t1));
            readUs.push_back(Micros(t1, t2));
            // Writes come in bursts between frames; let the checkpoint thread run now and then.
            if (i % 100 == 99) usleep(100000);
        }
    }
    Stats write = Summarize(writeUs);
    Stats read = Summarize(readUs);
    Stats full = RawWrites((dir / "full.sqlite3").string(), "FULL", 500);
    Stats normal = RawWrites((dir / "normal.sqlite3").string(), "NORMAL", 500);
    double checkpoint = InlineCheckpoint((dir / "checkpoint.sqlite3").string(), 200);
    if (argc <= 1) fs::remove_all(dir);

    std::printf("prefs_write_median: %.1f us\n", write.median);
    std::printf("prefs_write_p99: %.1f us\n", write.p99);
    std::printf("prefs_write_max: %.1f us\n", write.max);
    std::printf("prefs_read_median: %.1f us\n", read.median);
    std::printf("raw_write_sync_normal_median: %.1f us\n", normal.median);
    std::printf("raw_write_sync_full_median: %.1f us\n", full.median);
    std::printf("raw_write_sync_full_p99: %.1f us\n", full.p99);
    std::printf("inline_checkpoint_200_writes: %.1f us\n", checkpoint);
    return 0;
}
