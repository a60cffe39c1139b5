// Sound font search.
#include "platform/sdl/sound_font.h"

#include <cstdlib>
#include <fstream>

namespace kestrune {

// Picks the sound font by trying candidate paths in order and returning the first one the check
// accepts. The search takes its inputs as arguments, and the overload without any supplies the
// environment variable, this list and a real file check. The list is built once, on the first
// call, and lives until exit.
const std::vector<std::string>& DefaultSoundFontPaths() {
    static const std::vector<std::string> paths = {
        "/usr/share/sounds/sf2/TimGM6mb.sf2",      "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",    "/usr/share/sounds/sf3/default-GM.sf3",
        "/usr/share/soundfonts/default.sf2",       "/usr/share/soundfonts/FluidR3_GM.sf2",
        "/usr/share/soundfonts/FluidR3_GM2-2.sf2", "/usr/local/share/soundfonts/default.sf2",
    };
    return paths;
}

std::string FindSoundFont(const std::string& environment, const std::vector<std::string>& defaults,
                          const std::function<bool(const std::string&)>& readable) {
    size_t start = 0;
    // Empty entries are skipped, so "a::b" tries a, then b; the last entry sets start past the
    // size and ends the loop.
    while (start <= environment.size()) {
        size_t end = environment.find_first_of(":;", start);
        if (end == std::string::npos) end = environment.size();
        std::string path = environment.substr(start, end - start);
        if (!path.empty() && readable(path)) return path;
        start = end + 1;
    }
    for (const std::string& path : defaults)
        if (readable(path)) return path;
    return "";
}

std::string FindSoundFont() {
    const char* env = std::getenv("SDL_SOUNDFONTS");
    return FindSoundFont(env ? env : "", DefaultSoundFontPaths(), [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        // Peeking a byte rejects empty files and ones that open but cannot be read.
        return bool(f) && f.peek() != std::ifstream::traits_type::eof();
    });
}

}  // namespace kestrune
