// Prefs: picks the file store or the in-memory one, turns a bad file into a fresh store, and maps
// stored values to the typed reads.
#include "platform/prefs.h"

#include <utility>
#include <vector>

#include "platform/internal/file_lock.h"
#include "platform/internal/prefs_sqlite.h"
#include "platform/log.h"

namespace kestrune {

Prefs::Prefs() = default;
Prefs::Prefs(Prefs&&) noexcept = default;
Prefs& Prefs::operator=(Prefs&&) noexcept = default;
Prefs::~Prefs() = default;

Prefs Prefs::InMemory() { return Prefs(); }

namespace {

// A copy that stops inside its opening (a debugger) must not keep the others from starting.
constexpr auto kOpeningWait = std::chrono::milliseconds(5000);
constexpr int kOpeningByte = 0;

enum class Opened { File, Locked, Memory };

// Opens `path` into `file`, moving a stranger's file aside and salvaging a damaged one of ours.
Opened OpenFile(const std::string& path, Log& log, std::unique_ptr<SqliteStore>& file) {
    FileLock opening;
    std::string lockError;
    if (opening.Lock(PrefsLockPath(path), kOpeningByte, kOpeningWait, lockError) == FileLock::Result::Held) {
        log.Warning("prefs: another copy has been opening " + path + " for " +
                    std::to_string(kOpeningWait.count() / 1000) + " s; opening it anyway");
    }
    SqliteStore::OpenResult opened = SqliteStore::Open(path, log);
    if (opened.status == SqliteStore::OpenStatus::NotAStore || opened.status == SqliteStore::OpenStatus::Damaged) {
        bool damaged = opened.status == SqliteStore::OpenStatus::Damaged;
        std::vector<std::pair<std::string, PrefValue>> salvaged = std::move(opened.salvaged);
        opened.store.reset();
        std::string moveError;
        std::string movedTo = MoveAside(path, moveError);
        if (movedTo.empty()) {
            log.Error("prefs: " + path + " is not a readable preference store (" + opened.reason +
                      ") and cannot be moved aside (" + moveError +
                      "); preferences are kept in memory for this run only");
            return Opened::Memory;
        }
        log.Warning("prefs: " + path + " is not a readable preference store (" + opened.reason + "); moved it to " +
                    movedTo + " and started a fresh store at " + path +
                    (damaged ? " with the " + std::to_string(salvaged.size()) + " value(s) that read well" : ""));
        opened = SqliteStore::Open(path, log);
        if (opened.status == SqliteStore::OpenStatus::Ok) {
            for (auto& [key, value] : salvaged) opened.store->Write(key, std::move(value));
        }
    }
    if (opened.status == SqliteStore::OpenStatus::Busy) {
        log.Warning("prefs: " + path + " is locked by another program (" + opened.reason +
                    "); preferences are kept in memory and the file is tried again every second");
        return Opened::Locked;
    }
    if (opened.status != SqliteStore::OpenStatus::Ok) {
        log.Error("prefs: cannot use " + path + " (" + opened.reason +
                  "); preferences are kept in memory for this run only");
        return Opened::Memory;
    }
    file = std::move(opened.store);
    return Opened::File;
}

}  // namespace

Prefs Prefs::Open(const std::string& path, Log& log) {
    // An empty path would put the store and its lock file in whatever folder the run started in.
    if (path.empty()) {
        log.Error("prefs: cannot use an empty store path; values are kept in memory for this run");
        return InMemory();
    }
    Prefs prefs;
    std::unique_ptr<SqliteStore> file;
    switch (OpenFile(path, log, file)) {
        case Opened::File:
            prefs.path_ = path;
            prefs.file_ = std::move(file);
            break;
        case Opened::Locked:
            prefs.lockedPath_ = path;
            prefs.retryAt_ = std::chrono::steady_clock::now() + SqliteStore::kRetryAfter;
            break;
        case Opened::Memory: break;
    }
    return prefs;
}

Prefs Prefs::Open(PrefsClaim claim, Log& log) {
    Prefs prefs = Open(claim.Path(), log);
    prefs.claim_ = std::move(claim);
    return prefs;
}

// A store that was locked at opening: values written meanwhile are carried into it once it opens.
// They were written while its saved values read as missing (the first-run defaults, a rating
// counted from 0), so a key the file already holds keeps its saved value.
void Prefs::RetryLockedFile() {
    auto now = std::chrono::steady_clock::now();
    if (now < retryAt_) return;
    retryAt_ = now + SqliteStore::kRetryAfter;
    Log quiet;
    quiet.SetEcho(false);
    std::unique_ptr<SqliteStore> file;
    if (OpenFile(lockedPath_, quiet, file) != Opened::File) return;
    std::string kept;
    for (const auto& [key, value] : memory_.Entries()) {
        if (file->Read(key)) kept += (kept.empty() ? "" : ", ") + key;
        else file->Write(key, value);
    }
    memory_.Clear();
    file_ = std::move(file);
    path_ = std::move(lockedPath_);
    lockedPath_.clear();
    if (log_ != nullptr) {
        file_->AttachLog(log_);
        log_->Info("prefs: " + path_ + " is no longer locked; using it" +
                   (kept.empty() ? "" : " (kept the saved value of " + kept + " over the one set meanwhile)"));
    }
}

std::optional<PrefValue> Prefs::Find(const std::string& key) const {
    return file_ ? file_->Read(key) : memory_.Find(key);
}

void Prefs::Set(const std::string& key, PrefValue value) {
    if (!lockedPath_.empty()) RetryLockedFile();
    if (file_) {
        file_->Write(key, std::move(value));
    } else {
        memory_.Set(key, std::move(value));
    }
}

int Prefs::GetInt(const std::string& key) const {
    std::optional<PrefValue> v = Find(key);
    const int* i = v ? std::get_if<int>(&*v) : nullptr;
    return i != nullptr ? *i : 0;
}

float Prefs::GetFloat(const std::string& key) const {
    std::optional<PrefValue> v = Find(key);
    const float* f = v ? std::get_if<float>(&*v) : nullptr;
    return f != nullptr ? *f : 0.0f;
}

std::string Prefs::GetString(const std::string& key) const {
    std::optional<PrefValue> v = Find(key);
    std::string* s = v ? std::get_if<std::string>(&*v) : nullptr;
    return s != nullptr ? std::move(*s) : std::string();
}

void Prefs::SetInt(const std::string& key, int value) { Set(key, PrefValue(std::in_place_index<0>, value)); }

void Prefs::SetFloat(const std::string& key, float value) { Set(key, PrefValue(std::in_place_index<1>, value)); }

void Prefs::SetString(const std::string& key, const std::string& value) {
    Set(key, PrefValue(std::in_place_index<2>, value));
}

bool Prefs::HasKey(const std::string& key) const { return Find(key).has_value(); }

const std::string& Prefs::Path() const { return path_; }

int Prefs::Profile() const { return claim_.Profile(); }

void Prefs::AttachLog(Log& log) {
    log_ = &log;
    if (file_) file_->AttachLog(&log);
}

}  // namespace kestrune
