// `kestrune simulate --online`: one phone, headless, in real time. It loads "GameplayOnline",
// meets another phone through the relay, lets the computer pilot play its own fighter through the
// local fighter's controls, and prints one JSON line for the round and one for the match as this
// phone saw them (result, both fighters' HP, "Elo" before and after, seconds, seat, stage).
// Depends on the game World, the online match controller and LocalPilot.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace kestrune {

class World;

struct OnlineSimulationOptions {
    std::string server;  // HOST:PORT; empty: the relay on 127.0.0.1:7777 (started when none runs)
    int player = 0;      // character 0..15
    int skin = 0;
    int stage = 0;  // used when this phone takes seat 0
    int level = 3;  // the pilot's level 1..5
    uint64_t seed = 1;
    float waitSeconds = 60;  // for an opponent, then give up
};

// Reads `--online --server HOST:PORT --player N --level L --seed S --skin K --stage S --wait SECONDS`.
bool ParseOnlineSimulationArguments(const std::vector<std::string>& args, OnlineSimulationOptions& out,
                                    std::string& error);

// Exit status: 0 the match was played, 1 it could not finish, 2 no opponent came within the wait.
int RunOnlineSimulation(World& world, const OnlineSimulationOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kestrune
