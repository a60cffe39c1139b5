// Command-line parsing for `kestrune`.
#include "app/app_options.h"

#include "rooms/enet_support.h"

#include <cstdlib>

namespace kestrune {

// Reads "1280x720" as 1280 and 720. The first number must end exactly at the x and the second at
// the end of the string, so "1280 x720" and "1280x720p" both fail. An absent number reads as 0 and
// one too large for a long saturates, so the range test rejects both. w and h are written only on
// success, which keeps the caller's defaults otherwise.
static bool ParseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    char* end = nullptr;
    long a = std::strtol(s.c_str(), &end, 10);
    if (end != s.c_str() + x) return false;
    long b = std::strtol(s.c_str() + x + 1, &end, 10);
    if (*end != '\0' || a < 320 || b < 200 || a > 16384 || b > 16384) return false;
    w = int(a);
    h = int(b);
    return true;
}

bool ValidServerAddress(const std::string& server, std::string& error) {
    // The client reads numeric addresses only: a name lookup could hold the game's frame.
    ENetAddress address{};
    std::string why;
    // Tested before parsing so that a missing port gets a message with an example instead of the
    // parser's own reason.
    if (server.find(':') == std::string::npos) {
        error = "--server takes IPV4:PORT, for example 127.0.0.1:7777";
        return false;
    }
    // Only the verdict matters here: the parsed address is dropped, and callers keep the text they
    // passed in.
    if (!rooms::ParseEnetAddress(server, 0, address, why)) {
        error = "--server: " + why;
        return false;
    }
    return true;
}

// Walks the arguments once, and the order of the tests decides who gets each one. Global options
// are matched first, so they count even after the command: "scenario a.txt --window" sets window
// and leaves only a.txt in arguments. On failure, options read before the bad one stay in o.
bool ParseAppOptions(int argc, char** argv, AppOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as it stands, even one that begins with a dash, and moves i past
        // it so the loop doesn't read it again as an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--server") {
            if (!value(o.server)) return false;
            // Checked at once, so a bad address stops parsing with its own message. By then
            // o.server already holds the rejected text.
            if (!ValidServerAddress(o.server, error)) return false;
        } else if (a == "--prefs") {
            if (!value(o.prefsPath)) return false;
        } else if (a == "--data") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--windowed") {
            std::string s;
            if (!value(s)) return false;
            if (!ParseSize(s, o.width, o.height)) {
                error = "--windowed takes WIDTHxHEIGHT from 320x200 to 16384x16384, for example 1280x720";
                return false;
            }
            // Set only after the size has parsed, since it makes width and height win over the
            // size in the settings.
            o.sizeGiven = true;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--realtime") {
            // The first bare word must be a command; later ones fall through to the next branch.
            // In "simulate --player 3" both "--player" and "3" become arguments, unchecked here.
            o.realtime = true;
        } else if (o.command.empty() && !a.empty() && a[0] != '-') {
            if (a != "scenario" && a != "simulate") {
                error = "unknown command \"" + a + "\" (see kestrune --help)";
                return false;
            }
            o.command = a;
        } else if (!o.command.empty()) {
            o.arguments.push_back(a);  // the command's own arguments and options
        } else {
            error = "unknown option \"" + a + "\" (see kestrune --help)";
            return false;
        }
    }
    return true;
}

// The simulate options --player, --stage, --matches and the like are described here but not parsed
// in ParseAppOptions, which passes them on in arguments. A new global option needs both a branch
// there and a line in this text.
std::string AppUsage() {
    return "Kestrune - a one-against-one 3D fighting game\n"
           "\n"
           "usage: kestrune [options]                      play in a window\n"
           "       kestrune [options] scenario FILE... [--window [--realtime]]\n"
           "                                               run scenario files headless (or in a window)\n"
           "       kestrune [options] simulate [--player N] [--enemy M] [--stage S] [--level L]\n"
           "                                   [--p1-level L] [--seed N] [--matches K]\n"
           "                                               computer-vs-computer matches, headless\n"
           "       kestrune [options] simulate --arcade [--player N] [--level L] [--seed S]\n"
           "                                               a whole Arcade ladder, the local fighter\n"
           "                                               played by the computer at level L\n"
           "       kestrune [options] simulate --online [--server IPV4:PORT] [--player N] [--level L]\n"
           "                                   [--seed S] [--skin K] [--stage S] [--wait SECONDS]\n"
           "                                               one phone of an online match, headless\n"
           "\n"
           "options:\n"
           "  --server IPV4:PORT   relay server for online play (default: one on 127.0.0.1:7777,\n"
           "                       started by the game when none is running)\n"
           "  --prefs PATH         preference store (default: $XDG_DATA_HOME/kestrune/prefs.sqlite3)\n"
           "  --data DIR           content folder (default: the game's data/)\n"
           "  --windowed WxH       window size (default: the settings' size, else 1280x720)\n"
           "  --fullscreen         start in fullscreen (F11 or Alt+Enter toggles)\n"
           "  --realtime           with scenario --window: one frame per 1/60 s of the clock, so the\n"
           "                       sound plays as in the game (SDL_AUDIODRIVER=disk records it)\n"
           "  --scene NAME         the scene the window opens on (default Logo, then the menu; Demo\n"
           "                       shows the renderer's test stage, TestEntry the test fight's entry)\n"
           "  --help               this text\n";
}

}  // namespace kestrune
