// The World's diagnostic log: one plain "level: text" line per call, to standard error and, once a
// file is opened, appended to that file too; the last lines stay in memory for tests and the
// debug overlay. Depends on POSIX file calls only. Used from the main thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace kestrune {

class Log {
public:
    Log();  // lines go to standard error only
    ~Log();
    // Prefs and others keep a pointer to their World's Log, so it never moves.
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Appends to this file too (replacing any file opened before). False on failure, with an
    // error line (on stderr unless echo is off, and in Recent).
    bool OpenFile(const std::string& path);
    void Info(std::string_view line);
    void Warning(std::string_view line);
    void Error(std::string_view line);
    void SetEcho(bool toStderr);                     // tests switch stderr off
    const std::deque<std::string>& Recent() const;   // the last kRecentLines lines
    bool Contains(std::string_view fragment) const;  // any recent line contains it

    static constexpr std::size_t kRecentLines = 512;

private:
    void Write(std::string_view level, std::string_view text);
    void CloseFile();

    std::deque<std::string> recent_;
    std::string filePath_;
    int fileFd_ = -1;
    bool echo_ = true;
};

// One log line from any text: control characters (a newline in a key read from outside, say)
// are escaped so one call always makes exactly one line.
std::string EscapeLogText(std::string_view text);

}  // namespace kestrune
