// `kestrune simulate`: whole offline matches headless, computer against computer, one JSON line per
// round, a summary line per match and, with --matches, a win-rate line. Depends on the game World
// (game_world.h) and the match simulation (src/ai).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "ai/arcade_simulation.h"
#include "ai/match_simulation.h"
#include "app/app_options.h"

namespace kestrune {

struct SimulateArguments {
    SimulationOptions match;
    int matches = 1;
    bool seriesLine = false;         // --matches was given
    bool arcade = false;             // --arcade: a whole ladder through the scenes; --level is then the pilot's
    std::vector<std::string> given;  // the options named, for the checks of --arcade
};

// Reads `--player N --enemy M --stage S --level L --p1-level L --seed N --matches K`, or
// `--arcade [--player N] [--level L] [--seed S]` (L: the level of the pilot at the local fighter's
// controls; the ladder sets the opponents'); false with a one-line reason on an unknown option, a
// missing value, a value out of range or an option --arcade does not take.
bool ParseSimulateArguments(const std::vector<std::string>& args, SimulateArguments& out, std::string& error);

// Runs the matches and prints their lines to `out`, errors to `err`. Exit status: 0 done, 1 a match
// could not finish, 2 bad arguments or no game to run.
int RunSimulate(const AppOptions& options, std::ostream& out, std::ostream& err);
int RunSimulate(const AppOptions& options);

}  // namespace kestrune
