// Claiming a preference store: byte 1 of the store's lock file is held for the run by the copy
// using it (byte 0 is taken only while a store opens).
#include "platform/prefs_claim.h"

#include "platform/internal/file_lock.h"

namespace kestrune {

namespace {

// Settles which store path this copy uses by trying to take one byte of a lock file beside it.
// FirstFree walks the numbered profiles until a try returns something other than Held, while
// Exactly keeps its one path whatever the result. The claim owns the lock object, so it must live
// as long as the store is in use.
constexpr int kInUseByte = 1;

}  // namespace

std::string PrefsLockPath(const std::string& storePath) { return storePath + ".lock"; }

// Defaulted here, not in the header, because unique_ptr needs the complete FileLock to destroy it.
PrefsClaim::PrefsClaim() = default;
PrefsClaim::PrefsClaim(PrefsClaim&&) noexcept = default;
PrefsClaim& PrefsClaim::operator=(PrefsClaim&&) noexcept = default;
PrefsClaim::~PrefsClaim() = default;

bool PrefsClaim::Held() const { return lock_ && lock_->Holds(); }

std::string PrefsClaim::ProfilePath(const std::string& defaultPath, int n) {
    if (n <= 1) return defaultPath;
    size_t slash = defaultPath.find_last_of('/');
    // Searching after the last slash keeps dots in folder names out: "saves.v1/prefs.sqlite3" with
    // n = 2 gives "saves.v1/prefs-2.sqlite3". A leading dot is no extension, so ".prefs" gives
    // ".prefs-2".
    size_t dot = defaultPath.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (dot == std::string::npos || dot == (slash == std::string::npos ? 0 : slash + 1)) {
        return defaultPath + "-" + std::to_string(n);
    }
    return defaultPath.substr(0, dot) + "-" + std::to_string(n) + defaultPath.substr(dot);
}

PrefsClaim PrefsClaim::FirstFree(const std::string& defaultPath, std::string& note) {
    note.clear();
    PrefsClaim claim;
    for (int n = 1; n <= kMaxProfiles; ++n) {
        claim.path_ = ProfilePath(defaultPath, n);
        claim.profile_ = n;
        claim.lock_ = std::make_unique<FileLock>();
        std::string error;
        // No wait: a holder keeps this byte for its whole run, so waiting would only delay the
        // start.
        FileLock::Result result =
            claim.lock_->Lock(PrefsLockPath(claim.path_), kInUseByte, std::chrono::milliseconds(0), error);
        if (result == FileLock::Result::Held) continue;
        if (result == FileLock::Result::Failed) {
            // The store itself will say what is wrong with its folder; use it unclaimed.
            note = "prefs: " + error + "; using " + claim.path_ + " without claiming it";
        } else if (n > 1) {
            note = "prefs: another running copy uses " + defaultPath + "; this copy uses profile " + std::to_string(n) +
                   ", " + claim.path_;
        }
        return claim;
    }
    // Path and number still name profile 9 from the last pass; dropping the lock makes Held()
    // false.
    claim.lock_.reset();
    note = "prefs: running copies hold every profile up to " + claim.path_ + "; sharing that one";
    return claim;
}

PrefsClaim PrefsClaim::Exactly(const std::string& path, std::string& note) {
    note.clear();
    PrefsClaim claim;
    claim.path_ = path;
    if (path.empty()) return claim;
    claim.lock_ = std::make_unique<FileLock>();
    std::string error;
    FileLock::Result result = claim.lock_->Lock(PrefsLockPath(path), kInUseByte, std::chrono::milliseconds(0), error);
    if (result == FileLock::Result::Held) {
        note = "prefs: another running copy uses " + path + "; sharing it as --prefs asks";
    }
    return claim;
}

}  // namespace kestrune
