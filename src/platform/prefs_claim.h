// Which preference store this copy of the game uses. A running copy holds an advisory lock on its
// store (a `.lock` file beside it) for the whole run; a second copy started on the default store
// takes the next profile beside it (prefs-2.sqlite3, prefs-3.sqlite3, ...), so two copies on one
// machine never mix their counters, ladder and rating. Depends on FileLock.
#pragma once

#include <memory>
#include <string>

namespace kestrune {

class FileLock;

class PrefsClaim {
public:
    static constexpr int kMaxProfiles = 9;

    // The first of `defaultPath`, its profile 2, ... that no running copy holds. All held: the
    // last profile, shared. `note` gets a line for the log when the claim is not the plain first
    // one (the caller logs it once its log file is open), else "".
    static PrefsClaim FirstFree(const std::string& defaultPath, std::string& note);
    // `path` as named (--prefs): held when free, shared with the copy that holds it otherwise.
    static PrefsClaim Exactly(const std::string& path, std::string& note);
    // The path of profile `n` (1 is `defaultPath` itself): "prefs.sqlite3" -> "prefs-2.sqlite3".
    static std::string ProfilePath(const std::string& defaultPath, int n);

    PrefsClaim();
    PrefsClaim(PrefsClaim&&) noexcept;
    PrefsClaim& operator=(PrefsClaim&&) noexcept;
    ~PrefsClaim();

    const std::string& Path() const { return path_; }
    int Profile() const { return profile_; }  // 1 for the default store (and for --prefs)
    bool Held() const;                        // false when shared or the lock file failed

private:
    std::string path_;
    int profile_ = 1;
    std::unique_ptr<FileLock> lock_;
};

// The lock file beside a store; it also serialises the opening of the store between processes.
std::string PrefsLockPath(const std::string& storePath);

}  // namespace kestrune
