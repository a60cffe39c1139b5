// User data folder lookup and creation (XDG base directories).
// Depends on getenv, getpwuid_r, mkdir and stat.
#include "platform/data_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kestrune {

namespace {

std::string HomeDir() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
        return found->pw_dir;
    }
    // No home at all (a stripped-down service account): the working folder is all that is left.
    return ".";
}

}  // namespace

bool MakeDirectories(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "empty folder path";
        return false;
    }
    // Walk the path one component at a time so every missing parent is made in order.
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        std::string part = path.substr(0, pos);
        if (part.empty() || part == "/") continue;
        struct stat st {};
        if (::stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                error = part + " exists and is not a folder";
                return false;
            }
            continue;
        }
        if (errno != ENOENT) {
            error = "cannot look at " + part + ": " + std::strerror(errno);
            return false;
        }
        // EEXIST: another process made it between the stat and here, which is fine.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

std::string UserDataDir() {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid by the XDG rules and are ignored.
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        base = HomeDir() + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string dir = base + "/kestrune";
    std::string error;
    if (!MakeDirectories(dir, error)) {
        std::fprintf(stderr, "error: data folder: %s\n", error.c_str());
    }
    return dir;
}

}  // namespace kestrune
