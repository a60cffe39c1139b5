// Opening a web page or a file in the desktop's viewer: `xdg-open` started with the URL as its one
// argument (no shell ever sees it), after checking that the URL is one we mean to hand over: an
// http, https or file URL of printable characters. Depends on POSIX posix_spawn only.
#pragma once

#include <string>

namespace kestrune {

// http://, https:// or file:// followed by printable ASCII without spaces or quotes.
bool IsOpenableUrl(const std::string& url);

// Starts xdg-open for the URL and reaps it in the background; false with a reason when the URL is
// refused or the program cannot be started.
bool OpenUrlWithXdgOpen(const std::string& url, std::string& error);

}  // namespace kestrune
