// One headless phone of an online match, stepped at 60 frames a second of real time.
#include "app/online_simulation.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <thread>

#include "ai/local_pilot.h"
#include "app/app_options.h"
#include "fighters/enemy.h"
#include "fighters/player.h"
#include "fighters/status_character.h"
#include "match/game_manager.h"
#include "online/online_room_manager.h"
#include "platform/animator.h"
#include "platform/network_client.h"
#include "platform/world.h"
#include "state/game_prefs.h"

namespace kestrune {

namespace {

// Plays one online match at real-time pace and turns what it saw into two JSON lines.
// RunOnlineSimulation puts the parsed options into the World's network settings and prefs, loads
// the online scene, then repeats the same cycle: pilot input, one step, Watch, sleep. Watch keeps
// copying the live match into a Seen, so the last values remain when the scene changes and the
// loop ends. The report joins that copy with the round scores read from prefs.
constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kScene = "GameplayOnline";
constexpr int kStartElo = 1000;
constexpr float kMatchLimitSeconds = 180;  // from the start of the round to its result

// The whole text must be the number: "12x", "+5", " 5" and an empty string all fail. For an
// out-of-range number `out` has already been written, so callers may use it only after true.
bool ReadInt(const std::string& text, long long lo, long long hi, long long& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && out >= lo && out <= hi;
}

// Always two decimals, so 12.5 becomes "12.50". The buffer holds even the largest float, which
// needs 43 characters with its sign.
std::string Fixed(float value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    return text;
}

// What this phone saw of the round.
struct Seen {
    // Seat and stage stay -1 when the match was never seen, and are printed that way.
    int seat = -1;
    int stage = -1;
    float mineHP = 0, opponentHP = 0;
    float seconds = 0;  // of the round clock
    int elo = 0;        // as the round left it (the main menu may rewrite it at its start)
};

// The seat is the index of the same Player object in the room's list. A null `mine` gives -1
// instead of matching an empty entry.
int SeatOf(const OnlineRoomManager& room, const Player* mine) {
    for (size_t i = 0; i < room.listPlayer.size(); ++i)
        if (mine && room.listPlayer[i].Get() == mine) return int(i);
    return -1;
}

// Runs after every step. Without a GameManager it leaves `seen` alone, which is how the last known
// values outlive the match. The seat is likewise replaced only by a valid one, so dropping out of
// the room's list does not erase it.
void Watch(World& world, Seen& seen) {
    GameManager* gm = world.GetInstance<GameManager>();
    if (!gm) return;
    if (OnlineRoomManager* room = world.GetInstance<OnlineRoomManager>(); room && SeatOf(*room, gm->player.Get()) >= 0)
        seen.seat = SeatOf(*room, gm->player.Get());
    seen.stage = gm->idStage;
    if (gm->player && gm->player->statusCharacter) seen.mineHP = gm->player->statusCharacter->currentHP;
    if (gm->enemy && gm->enemy->statusCharacter) seen.opponentHP = gm->enemy->statusCharacter->currentHP;
    // The round clock counts down from 90: with 62 left, the round has lasted 28 seconds.
    seen.seconds = 90 - gm->timeGameplay;
    seen.elo = GamePrefs(world).Elo();
}

}  // namespace

// Options left out keep the values the caller put in `out`, and a repeated option takes its last
// value. On failure `out` may already hold the options read before the bad one.
bool ParseOnlineSimulationArguments(const std::vector<std::string>& args, OnlineSimulationOptions& out,
                                    std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--online") continue;
        if (i + 1 >= args.size()) {
            error = "\"" + name + "\" needs a value";
            return false;
        }
        const std::string& text = args[++i];
        long long v = 0;
        // Stores into the field only after the range check, so the narrowing to int loses nothing
        // and a refused value leaves the field as it was.
        auto number = [&](long long lo, long long hi, int& field) {
            if (ReadInt(text, lo, hi, v)) {
                field = int(v);
                return true;
            }
            error = name + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                    ", not \"" + text + "\"";
            return false;
        };
        if (name == "--server") {
            if (!ValidServerAddress(text, error)) return false;
            out.server = text;
        } else if (name == "--player") {
            if (!number(0, 15, out.player)) return false;
        } else if (name == "--skin") {
            if (!number(0, 63, out.skin)) return false;
        } else if (name == "--stage") {
            if (!number(0, 6, out.stage)) return false;
        } else if (name == "--level") {
            if (!number(1, 5, out.level)) return false;
        } else if (name == "--seed") {
            if (!ReadInt(text, 0, 1ll << 53, v)) {
                error = "--seed takes a whole number from 0 to 2^53, not \"" + text + "\"";
                return false;
            }
            out.seed = uint64_t(v);
        } else if (name == "--wait") {
            // The field is a float, so the whole number is read into an int first.
            int seconds = 0;
            if (!number(1, 3600, seconds)) return false;
            out.waitSeconds = float(seconds);
        } else {
            error = "unknown option \"" + name + "\" for --online";
            return false;
        }
    }
    return true;
}

// The loop has two phases: waiting for an opponent, bounded by waitSeconds, then fighting, bounded
// by kMatchLimitSeconds. Both count simulated frames rather than clock time. Either limit
// disconnects and returns without printing a result; leaving the scene is the way to the report.
int RunOnlineSimulation(World& world, const OnlineSimulationOptions& o, std::ostream& out, std::ostream& err) {
    if (!world.scenes.Find(kScene)) {
        err << "kestrune simulate: the game has no \"GameplayOnline\" scene\n";
        return 1;
    }
    // Address, seed and prefs are all set before LoadSceneNow, so the scene finds them from its
    // first moment.
    world.network().settings.serverAddress = o.server;
    world.random.Seed(o.seed);
    GamePrefs prefs(world);
    prefs.SetModeGame("Multiplayer");
    prefs.SetMainIDSkin(o.player);
    prefs.SetSkinPlayer(o.skin);
    prefs.SetStage(o.stage);
    prefs.SetElo(kStartElo);
    prefs.SetEffectSoundVolume(0);
    prefs.SetBackgroundSoundVolume(0);
    const int eloBefore = prefs.Elo();
    // Unsigned arithmetic wraps on overflow. The mixing gives the pilot a seed unlike the plain
    // one the World received, yet still fixed by --seed.
    LocalPilot pilot(o.level, o.seed * 6364136223846793005ull + 1442695040888963407ull);
    world.LoadSceneNow(kScene);

    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
    auto next = Clock::now();
    float waited = 0, fought = 0;
    Seen seen;
    bool started = false;
    while (world.activeSceneName() == kScene) {
        pilot.BeforeFrame(world);
        world.Step(kFrame);
        Watch(world, seen);
        GameManager* gm = world.GetInstance<GameManager>();
        bool searching =
            gm && (gm->statusGame == StatusGame::Nothing || gm->statusGame == StatusGame::SearchingForPlayer);
        // Latched: once the status has left the searching states, a later return to them does not
        // restart the wait.
        if (!started && gm && !searching) started = true;
        if (!started) {
            waited += kFrame;
            if (waited >= o.waitSeconds) {
                err << "kestrune simulate: no opponent came within " << o.waitSeconds
                    << " s (connection: " << ConnectionStateName(world.network().connectionState()) << ")\n";
                world.network().Disconnect();
                return 2;
            }
        } else if ((fought += kFrame) > kMatchLimitSeconds) {
            err << "kestrune simulate: the online round had no result after " << kMatchLimitSeconds << " s\n";
            world.network().Disconnect();
            return 1;
        }
        // The deadline moves by a fixed frame, so a late frame is made up by a shorter sleep next
        // time. Past 250 ms, about 15 frames, the lag is dropped instead.
        next += frame;
        std::this_thread::sleep_until(next);
        if (Clock::now() - next > std::chrono::milliseconds(250)) next = Clock::now();  // fell behind: no burst
    }
    // The scene has moved on: the round was scored (the leaver's or the fight's result).
    int scorePlayer = prefs.ScorePlayer(), scoreEnemy = prefs.ScoreEnemy();
    // Two points decide: 2-1 is "win", 1-2 is "loss", and 1-1 is "none", which also makes the exit
    // status 1.
    const char* result = scorePlayer >= 2 ? "win" : scoreEnemy >= 2 ? "loss" : "none";
    world.network().Disconnect();
    for (int i = 0; i < 3; ++i) world.Step(kFrame);  // the goodbye leaves
    // The match has a single round, so both lines share these fields. They are numbers and fixed
    // words, so nothing needs JSON escaping.
    std::string common = "\"result\":\"" + std::string(result) + "\",\"hp\":{\"mine\":" + Fixed(seen.mineHP) +
                         ",\"opponent\":" + Fixed(seen.opponentHP) +
                         "},\"elo\":{\"before\":" + std::to_string(eloBefore) +
                         ",\"after\":" + std::to_string(seen.elo) + "},\"seconds\":" + Fixed(seen.seconds) +
                         ",\"seat\":" + std::to_string(seen.seat) + ",\"stage\":" + std::to_string(seen.stage);
    out << "{\"round\":1," << common << "}\n";
    out << "{\"match\":1," << common << ",\"player\":" << o.player << ",\"level\":" << o.level << ",\"seed\":" << o.seed
        << "}\n";
    out.flush();
    return std::string(result) == "none" ? 1 : 0;
}

}  // namespace kestrune
