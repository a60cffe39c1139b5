// Xvfb as a child process: `-displayfd` makes the server choose a free display number and write it
// to a pipe once it accepts connections, so parallel test processes never race for a number.
#include "platform/sdl/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace kestrune {

namespace {
std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }
}  // namespace

VirtualDisplay::~VirtualDisplay() { Stop(); }

bool VirtualDisplay::Ensure(int width, int height, std::string& error) {
    const char* d = std::getenv("DISPLAY");
    if (d && *d) {
        display_ = d;
        return true;
    }
    return Start(width, height, error);
}

bool VirtualDisplay::Start(int width, int height, std::string& error) {
    Stop();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return error = Errno("pipe"), false;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_t pid = fork();
    if (pid < 0) {
        error = Errno("fork");
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The server goes with us even when we die without cleaning up (a crashed test).
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() == 1) _exit(127);
        // Keep only the write end open (without close-on-exec) for -displayfd.
        int wfd = fcntl(fds[1], F_DUPFD, 3);
        if (wfd < 0) _exit(127);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        std::string fd = std::to_string(wfd);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    pid_ = pid;
    // The server writes its display number followed by a newline once it is ready.
    std::string number;
    bool done = false;
    for (int waited = 0; !done && waited < 200; ++waited) {  // up to 20 s on a busy machine
        pollfd p{fds[0], POLLIN, 0};
        int r = poll(&p, 1, 100);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            error = Errno("poll");
            break;
        }
        if (r == 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                error = "Xvfb exited at start (is the xvfb package installed?)";
                break;
            }
            continue;
        }
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "Xvfb closed its display pipe without naming a display (is the xvfb package installed?)";
            break;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') done = true;
            else if (buf[i] >= '0' && buf[i] <= '9') number += buf[i];
        }
    }
    close(fds[0]);
    if (!done || number.empty()) {
        if (error.empty()) error = "Xvfb did not start within 20 s";
        Stop();
        return false;
    }
    const char* prev = std::getenv("DISPLAY");
    hadDisplay_ = prev != nullptr;
    previousDisplay_ = prev ? prev : "";
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    displaySet_ = true;
    return true;
}

void VirtualDisplay::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50; ++i) {  // up to 5 s, then force it
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_ || (r < 0 && errno != EINTR)) {
            pid_ = -1;
            break;
        }
        usleep(100 * 1000);
    }
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (displaySet_) {
        if (hadDisplay_) setenv("DISPLAY", previousDisplay_.c_str(), 1);
        else unsetenv("DISPLAY");
        displaySet_ = false;
    }
    display_.clear();
}

}  // namespace kestrune
