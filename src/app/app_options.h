// The command line of `kestrune`: global options, then an optional command (scenario, simulate)
// with its own arguments.
#pragma once

#include <string>
#include <vector>

namespace kestrune {

struct AppOptions {
    std::string server;     // HOST:PORT of a relay; empty = the embedded one on 127.0.0.1
    std::string prefsPath;  // empty = the user's data folder
    std::string dataDir;    // empty = the content shipped with the game
    int width = 1280, height = 720;
    bool sizeGiven = false;  // --windowed was given: it wins over the settings' window size
    bool fullscreen = false;
    bool window = false;    // scenario: run in a real window
    bool realtime = false;  // scenario --window: frames paced to 1/60 s of wall-clock time
    std::string scene;      // the scene the window opens on
    bool help = false;
    std::string command;                 // "", "scenario", "simulate"
    std::vector<std::string> arguments;  // what follows the command
};

// False with a one-line reason on a bad option.
bool ParseAppOptions(int argc, char** argv, AppOptions& out, std::string& error);
// A relay address as --server takes it, IPV4:PORT (or localhost:PORT); false with a message.
bool ValidServerAddress(const std::string& server, std::string& error);
std::string AppUsage();

}  // namespace kestrune
