// Small helpers the benchmarks share: the process's peak resident memory, as the kernel reports it
// in /proc/self/status. Depends on nothing but the standard library.
#pragma once

#include <fstream>
#include <string>

namespace kestrune::bench {

// The "VmHWM" line in KiB; -1 when the file or the line cannot be read.
inline long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    if (!status) return -1;
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

}  // namespace kestrune::bench
