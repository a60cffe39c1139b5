// Log: formats each call as one "level: text" line and writes it with a single write() per
// destination, so two processes appending to one file never interleave inside a line.
// Depends on POSIX open / write.
#include "platform/log.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace kestrune {

namespace {

// Writes all of `data`, retrying on interrupts and short writes. False with errno set on failure.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::string EscapeLogText(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if ((u < 0x20 && c != '\t') || u == 0x7f) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

Log::Log() = default;

Log::~Log() { CloseFile(); }

bool Log::OpenFile(const std::string& path) {
    CloseFile();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        Error("log: cannot open " + path + " for appending: " + std::strerror(errno) +
              "; lines go to standard error only");
        return false;
    }
    fileFd_ = fd;
    filePath_ = path;
    return true;
}

void Log::Info(std::string_view line) { Write("info", line); }
void Log::Warning(std::string_view line) { Write("warning", line); }
void Log::Error(std::string_view line) { Write("error", line); }

void Log::SetEcho(bool toStderr) { echo_ = toStderr; }

const std::deque<std::string>& Log::Recent() const { return recent_; }

bool Log::Contains(std::string_view fragment) const {
    for (const std::string& line : recent_) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void Log::Write(std::string_view level, std::string_view text) {
    std::string line;
    line.reserve(level.size() + 2 + text.size() + 1);
    line += level;
    line += ": ";
    line += EscapeLogText(text);

    recent_.push_back(line);
    while (recent_.size() > kRecentLines) recent_.pop_front();

    line += '\n';
    // Standard error is the last place to report anything, so a failure there is dropped.
    if (echo_) (void)WriteAll(STDERR_FILENO, line);
    if (fileFd_ >= 0 && !WriteAll(fileFd_, line)) {
        std::string why = std::strerror(errno);
        std::string path = filePath_;
        CloseFile();  // before reporting, so the report does not try the broken file again
        Error("log: cannot write to " + path + ": " + why + "; lines go to standard error only");
    }
}

void Log::CloseFile() {
    if (fileFd_ < 0) return;
    // Every line was already written by write(); close can only report what write did.
    (void)::close(fileFd_);
    fileFd_ = -1;
    filePath_.clear();
}

}  // namespace kestrune
