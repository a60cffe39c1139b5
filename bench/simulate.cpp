// Headless computer-vs-computer matches through the real "Gameplay" scene: how many simulated
// seconds one core plays per wall-clock second, and the peak resident memory. With --table K it
// plays K matches for every pair of the 16 characters and prints the local side's win rates first.
// Usage: bench_simulate [--matches N] [--table K] [--level L] [--seed S] [--data DIR]
// Depends on the content loader, the game registration and the match simulation.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ai/match_simulation.h"
#include "content/content.h"
#include "content/content_loader.h"
#include "platform/world.h"
#include "scenes/game_content.h"
#include "scenes/game_registration.h"

using namespace kestrune;

namespace {

constexpr int kCharacters = 16;
constexpr int kStages = 7;

struct Args {
    // Only read when table is 0; with --table set, the number of matches follows from the table
    // size instead.
    int matches = 24;
    int table = 0;  // matches per pair; 0: no table
    int level = 3;
    uint64_t seed = 1;
    std::string data;  // empty: the game's own content folder
};

// Accepts text only if all of it is a base-10 number within lo..hi, and leaves out untouched
// otherwise. "12x" fails because strtol stops at the x. The empty string needs its own test, since
// there end also points at the terminator. A number too large for long is clamped by strtol and
// then fails the range test.
bool ReadInt(const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

// Options are read strictly as name and value pairs, so a lone last word is reported as lacking a
// value before its name is even checked. When an option is repeated, the last one wins.
bool ParseArgs(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "bench_simulate: %s needs a value\n", name.c_str());
            return false;
        }
        const char* value = argv[++i];
        int seed = 0;
        // The seed passes through a local int because ReadInt writes an int, which is why its
        // limit is 1 << 30. The comma expressions make an assignment count as success.
        bool ok = name == "--matches" ? ReadInt(value, 1, 100000, a.matches)
                  : name == "--table" ? ReadInt(value, 1, 1000, a.table)
                  : name == "--level" ? ReadInt(value, 1, 5, a.level)
                  : name == "--seed"  ? (ReadInt(value, 0, 1 << 30, seed) && (a.seed = uint64_t(seed), true))
                  : name == "--data"  ? (a.data = value, true)
                                      : false;
        if (!ok) {
            std::fprintf(stderr, "bench_simulate: bad option %s %s\n", name.c_str(), value);
            return false;
        }
    }
    return true;
}

// A failed query yields -1, so the report then shows -1.0 MB instead of stopping the run.
double PeakResidentMB() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) {
        std::perror("bench_simulate: getrusage");
        return -1;
    }
    return double(usage.ru_maxrss) / 1024.0;  // Linux reports kilobytes
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!ParseArgs(argc, argv, args)) return 2;
    auto content = std::make_shared<Content>();
    std::string error, dataDir;
    // The folder must be resolved first, as loading reads dataDir. Both steps share error, so the
    // message belongs to whichever failed. Setup failures exit with 2, a failed match with 1.
    if (!ResolveDataDir(args.data, dataDir, error) || !LoadGameContent(dataDir, *content, error)) {
        std::fprintf(stderr, "bench_simulate: %s\n", error.c_str());
        return 2;
    }
    WorldSettings settings;
    settings.echoLog = false;
    // One world serves every match in turn; the game is registered in it once, before the clock
    // starts.
    World world(Prefs::InMemory(), settings);
    TemplateOptions options;
    options.visualModel = false;
    RegisterGame(world, content, options);

    // The pairs to play: every pair for the table, else a spread of characters and stages.
    struct Game {
        SimulationOptions options;
        int index;
    };
    std::vector<Game> games;
    if (args.table > 0) {
        for (int p = 0; p < kCharacters; ++p)
            for (int e = 0; e < kCharacters; ++e)
                for (int k = 0; k < args.table; ++k) {
                    SimulationOptions o;
                    o.player = p;
                    o.enemy = e;
                    // Successive matches of a pair move on one stage each: pair (2, 3) starts on
                    // stage 5, then 6, then 0. Seven or more matches per pair therefore cover all
                    // stages.
                    o.stage = (p + e + k) % kStages;
                    o.level = o.pilotLevel = args.level;
                    // Each ordered pair gets its own seed, 1000 apart: pair (1, 2) adds (1 * 16 +
                    // 2) * 1000 = 18000. Matches within a pair share that seed and differ by the
                    // index k, which stays below 1000 because of the limit on --table.
                    o.seed = args.seed + uint64_t((p * kCharacters + e) * 1000);
                    games.push_back({o, k});
                }
    } else {
        for (int m = 0; m < args.matches; ++m) {
            SimulationOptions o;
            // Steps of 5 and 11 share no factor with 16, so each side goes through all 16
            // characters before repeating: players 0, 5, 10, 15, 4 against enemies 3, 14, 9, 4,
            // 15. The two are never equal, because their difference 6m + 3 is odd.
            o.player = (m * 5) % kCharacters;
            o.enemy = (m * 11 + 3) % kCharacters;
            o.stage = m % kStages;
            o.level = o.pilotLevel = args.level;
            o.seed = args.seed;
            games.push_back({o, m});
        }
    }

    // Both are flat grids indexed by player * kCharacters + enemy; the table code below must use
    // the same layout.
    std::vector<int> wins(kCharacters * kCharacters, 0), played(kCharacters * kCharacters, 0);
    long long frames = 0;
    int rounds = 0;
    // Loading and registration are already done here, so wall time covers the matches alone.
    auto start = std::chrono::steady_clock::now();
    for (const Game& g : games) {
        MatchResult match;
        if (!SimulateMatch(world, g.options, g.index, match, error)) {
            std::fprintf(stderr, "bench_simulate: %s\n", error.c_str());
            return 1;
        }
        frames += match.frames;
        rounds += int(match.rounds.size());
        int cell = g.options.player * kCharacters + g.options.enemy;
        played[size_t(cell)] += 1;
        // Adds 1 only for a win of the local side; any other result still counts as played.
        wins[size_t(cell)] += match.winner == "player";
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Frames are converted at 60 per simulated second, so 5400 frames are 90 s.
    double simulated = double(frames) / 60.0;

    if (args.table > 0) {
        // Rows: the local fighter's character; columns: the opponent's; cells: local wins in %.
        std::printf("win rate of the row character (local, level %d) against the column character (level %d)\n",
                    args.level, args.level);
        std::printf("     ");
        for (int e = 0; e < kCharacters; ++e) std::printf("%4d", e);
        std::printf("   all\n");
        for (int p = 0; p < kCharacters; ++p) {
            std::printf("%4d ", p);
            int rowWins = 0, rowPlayed = 0;
            for (int e = 0; e < kCharacters; ++e) {
                size_t cell = size_t(p * kCharacters + e);
                rowWins += wins[cell];
                rowPlayed += played[cell];
                // Integer division truncates: 2 wins out of 3 print as 66.
                std::printf("%4d", played[cell] ? 100 * wins[cell] / played[cell] : 0);
            }
            // Computed from the summed matches of the row, not by averaging the truncated cells.
            std::printf("  %4d\n", rowPlayed ? 100 * rowWins / rowPlayed : 0);
        }
        // The bottom row still counts local wins, so a high figure means the column character
        // loses often as the opponent.
        std::printf(" all ");
        for (int e = 0; e < kCharacters; ++e) {
            int colWins = 0, colPlayed = 0;
            for (int p = 0; p < kCharacters; ++p) {
                colWins += wins[size_t(p * kCharacters + e)];
                colPlayed += played[size_t(p * kCharacters + e)];
            }
            std::printf("%4d", colPlayed ? 100 * colWins / colPlayed : 0);
        }
        std::printf("\n");
    }
    std::printf("matches: %zu\n", games.size());
    std::printf("rounds: %d\n", rounds);
    std::printf("simulated_time: %.1f s\n", simulated);
    std::printf("wall_time: %.3f s\n", wall);
    // Scales the cost to 90 s of play: 0.5 s of wall time for 900 simulated seconds gives 50 ms
    // here and a speed of 1800.
    std::printf("ms_per_90s_of_play: %.2f ms\n", wall > 0 ? 1000.0 * wall * 90.0 / simulated : 0.0);
    std::printf("speed: %.0f x_real_time\n", wall > 0 ? simulated / wall : 0.0);
    std::printf("peak_memory: %.1f MB\n", PeakResidentMB());
    return 0;
}
