// `kestrune simulate`.
#include "app/simulate_command.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <memory>

#include "app/game_world.h"
#include "app/online_simulation.h"
#include "platform/world.h"

namespace kestrune {

namespace {

// Parses the simulate arguments and runs one of three modes: an online match, the arcade ladder or
// a series of local matches. RunSimulate picks the mode, builds a headless World with an in-memory
// store, and passes it to the simulation. Results go to `out` as lines and messages go to `err`,
// so the two streams can be separated. Bad arguments or content that does not load return 2, and a
// failed local simulation returns 1.
constexpr int kCharacters = 16;
constexpr int kStages = 7;
constexpr int kMaxMatches = 100000;

// Fails on an empty text, on anything after the digits and outside lo..hi. An out-of-range number
// is still left in `out`, so use it only after true.
bool ReadNumber(const std::string& text, long long lo, long long hi, long long& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= lo && out <= hi;
}

}  // namespace

// Every option but --arcade takes a value. Options left out keep what `out` already held, and a
// false return may leave it partly filled.
bool ParseSimulateArguments(const std::vector<std::string>& args, SimulateArguments& out, std::string& error) {
    struct IntOption {
        const char* name;
        int* field;
        int lo, hi;
    };
    // Each row ties a name to the field it fills and its inclusive range. A new whole-number
    // option needs only a row here, and the error message takes its limits from the same row.
    const IntOption ints[] = {
        {"--player", &out.match.player, 0, kCharacters - 1}, {"--enemy", &out.match.enemy, 0, kCharacters - 1},
        {"--stage", &out.match.stage, 0, kStages - 1},       {"--level", &out.match.level, 1, 5},
        {"--p1-level", &out.match.pilotLevel, 1, 5},         {"--matches", &out.matches, 1, kMaxMatches},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--arcade") {
            out.arcade = true;
            continue;
        }
        // Remembers the names used, because defaults and given values look alike in the fields
        // afterwards; the --arcade check needs to know which were given.
        out.given.push_back(name);
        if (i + 1 >= args.size()) {
            error = "\"" + name + "\" needs a value";
            return false;
        }
        const std::string& text = args[++i];
        long long value = 0;
        if (name == "--seed") {
            // Seeds up to 2^53 keep "seed + match" exact in any JSON reader.
            if (!ReadNumber(text, 0, (1ll << 53), value)) {
                error = "--seed takes a whole number from 0 to 2^53, not \"" + text + "\"";
                return false;
            }
            out.match.seed = uint64_t(value);
            continue;
        }
        const IntOption* option = nullptr;
        for (const IntOption& o : ints)
            if (name == o.name) option = &o;
        if (!option) {
            error = "unknown option \"" + name + "\"";
            return false;
        }
        if (!ReadNumber(text, option->lo, option->hi, value)) {
            error = name + " takes a whole number from " + std::to_string(option->lo) + " to " +
                    std::to_string(option->hi) + ", not \"" + text + "\"";
            return false;
        }
        *option->field = int(value);
        // Naming --matches asks for the series line, even with a count of 1.
        if (option->field == &out.matches) out.seriesLine = true;
    }
    // Checked after the loop, so --arcade may stand anywhere among the options.
    if (out.arcade)
        for (const std::string& name : out.given)
            if (name != "--player" && name != "--level" && name != "--seed") {
                error = "--arcade takes --player, --level and --seed, not " + name;
                return false;
            }
    return true;
}

namespace {

// The ladder: one line per fight, then the series line.
int RunArcade(World& world, const SimulateArguments& args, std::ostream& out, std::ostream& err) {
    ArcadeOptions o;
    o.player = args.match.player;
    // In arcade mode --level sets the pilot's level; --p1-level is refused there.
    o.pilotLevel = args.match.level;
    o.seed = args.match.seed;
    ArcadeResult result;
    std::string error;
    if (!SimulateArcade(world, o, result, error)) {
        err << "kestrune simulate --arcade: " << error << "\n";
        return 1;
    }
    for (const ArcadeFight& fight : result.fights) out << ArcadeFightLine(fight) << "\n";
    out << ArcadeSeriesLine(result, o) << "\n";
    out.flush();
    return 0;
}

// A headless game World for a simulation. It never touches the player's saved store: its scores
// and modes stay in memory. Null, with the reason written to `err`, when the content does not load.
std::unique_ptr<World> MakeSimulationWorld(const AppOptions& options, std::ostream& err) {
    AppOptions session = options;
    // Works on a copy with the path cleared, so a --prefs store is not used here, even when one
    // was named.
    session.prefsPath.clear();
    std::string error;
    std::shared_ptr<const Content> content = LoadGameContent(session, error);
    if (!content) {
        err << "kestrune simulate: " << error << "\n";
        return nullptr;
    }
    return MakeGameWorld(session, content, /*headless=*/true, StoreUse::Fresh);
}

}  // namespace

int RunSimulate(const AppOptions& options, std::ostream& out, std::ostream& err) {
    std::string error;
    // --online is looked for first because it has an option set of its own, with its own parser.
    if (std::find(options.arguments.begin(), options.arguments.end(), "--online") != options.arguments.end()) {
        OnlineSimulationOptions online;
        // Set before parsing, so a --server among the arguments replaces it.
        online.server = options.server;
        if (!ParseOnlineSimulationArguments(options.arguments, online, error)) {
            err << "kestrune simulate: " << error << "\n";
            return 2;
        }
        std::unique_ptr<World> world = MakeSimulationWorld(options, err);
        return world ? RunOnlineSimulation(*world, online, out, err) : 2;
    }
    SimulateArguments args;
    if (!ParseSimulateArguments(options.arguments, args, error)) {
        err << "kestrune simulate: " << error << "\n";
        return 2;
    }
    std::unique_ptr<World> world = MakeSimulationWorld(options, err);
    if (!world) return 2;
    if (args.arcade) return RunArcade(*world, args, out, err);
    std::vector<MatchResult> results;
    // All matches run in the same World, and the index tells SimulateMatch which one it is. Each
    // match is written when it ends: if the third fails, the lines of the first two are already
    // out, but no series line follows.
    for (int i = 0; i < args.matches; ++i) {
        MatchResult match;
        if (!SimulateMatch(*world, args.match, i, match, error)) {
            err << "kestrune simulate: " << error << "\n";
            return 1;
        }
        for (const RoundResult& round : match.rounds) out << RoundLine(round) << "\n";
        out << MatchLine(match, args.match) << "\n";
        // Moved only after its lines are written, since the move may leave `match` empty.
        results.push_back(std::move(match));
    }
    if (args.seriesLine) out << SeriesLine(results) << "\n";
    out.flush();
    return 0;
}

int RunSimulate(const AppOptions& options) { return RunSimulate(options, std::cout, std::cerr); }

}  // namespace kestrune
