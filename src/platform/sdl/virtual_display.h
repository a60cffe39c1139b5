// A private X server (Xvfb) for the render tests and the render benchmark on machines without a
// display: started on a display number it picks itself, DISPLAY pointed at it, and stopped (with
// DISPLAY restored) when this object goes. Mesa's software OpenGL draws into it.
// Depends on POSIX process calls only.
#pragma once

#include <sys/types.h>
#include <string>

namespace kestrune {

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Uses DISPLAY when it is already set; otherwise starts Xvfb (`width` x `height` x 24) and
    // waits for it to take connections. False with a reason when neither works.
    bool Ensure(int width, int height, std::string& error);
    // Starts a server even when DISPLAY is set.
    bool Start(int width, int height, std::string& error);
    void Stop();

    bool started() const { return pid_ > 0; }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string previousDisplay_;
    bool hadDisplay_ = false;
    bool displaySet_ = false;  // DISPLAY points at our server
};

}  // namespace kestrune
