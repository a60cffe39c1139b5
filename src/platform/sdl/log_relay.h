// The log the window's parts write to: the log of the World being drawn, or standard error before
// the window has seen one (a window outlives no World it draws, but is opened before it draws).
// Depends on log.h.
#pragma once

#include <string_view>

#include "platform/log.h"

namespace kestrune {

class LogRelay {
public:
    void Use(Log* log) { target_ = log; }
    void Info(std::string_view line) { Target().Info(line); }
    void Warning(std::string_view line) { Target().Warning(line); }
    void Error(std::string_view line) { Target().Error(line); }

private:
    Log& Target() { return target_ ? *target_ : fallback_; }
    Log* target_ = nullptr;
    Log fallback_;
};

}  // namespace kestrune
