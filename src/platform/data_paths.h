// Where the game keeps its files for this user (preferences, log).
// Depends on the process environment and POSIX mkdir only.
#pragma once

#include <string>

namespace kestrune {

// $XDG_DATA_HOME/kestrune when XDG_DATA_HOME is an absolute path, else $HOME/.local/share/kestrune
// (the password database's home folder when HOME is unset). Missing folders are created; when that
// fails a line goes to standard error and the path is still returned, so opening a file in it
// fails and reports where it happens (the preference store then runs in memory).
std::string UserDataDir();

// Creates `path` and any missing parents (mode 0700 for new folders). False with a reason when a
// part cannot be created or exists and is not a folder.
bool MakeDirectories(const std::string& path, std::string& error);

}  // namespace kestrune
