// Finding the General MIDI sound font the music is synthesized with: the files named by the
// SDL_SOUNDFONTS environment variable first (as SDL_mixer reads it, separated by ':' or ';'), then
// the places Debian and other systems install one. Depends on the standard library only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kestrune {

// The usual install paths, in the order they are tried after SDL_SOUNDFONTS.
const std::vector<std::string>& DefaultSoundFontPaths();

// The first readable file among `environment`'s entries and then `defaults`, or "" when there is
// none. `readable` checks a path (the real one opens the file).
std::string FindSoundFont(const std::string& environment, const std::vector<std::string>& defaults,
                          const std::function<bool(const std::string&)>& readable);

// The same with the process environment and the file system.
std::string FindSoundFont();

}  // namespace kestrune
