// Handing a URL to xdg-open.
#include "platform/open_url.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

// Checks a URL's scheme and characters, then starts xdg-open as a child process with it as the
// only argument; a detached thread collects the child's exit, so the caller never waits for it.
extern char** environ;

namespace kestrune {

bool IsOpenableUrl(const std::string& url) {
    static const char* const kSchemes[] = {"http://", "https://", "file://"};
    bool schemeOk = false;
    for (const char* s : kSchemes)
        if (url.rfind(s, 0) == 0 && url.size() > std::strlen(s)) schemeOk = true;
    if (!schemeOk || url.size() > 2048) return false;
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned, the second catches them.
    for (char c : url)
        if (c <= 0x20 || c >= 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\') return false;
    return true;
}

bool OpenUrlWithXdgOpen(const std::string& url, std::string& error) {
    if (!IsOpenableUrl(url)) {
        error = "refused to open \"" + url + "\": only http, https and file URLs of plain characters are opened";
        return false;
    }
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    // posix_spawnp returns the error number itself, so the message is built from rc, not errno.
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        error = std::string("cannot start xdg-open: ") + std::strerror(rc);
        return false;
    }
    // xdg-open returns once the viewer is started; reap it off the game's thread.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return true;
}

}  // namespace kestrune
