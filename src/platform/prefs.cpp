// Prefs: picks the file store or the in-memory one, turns a bad file into a fresh store, and maps
// stored values to the typed reads.
#include "platform/prefs.h"

#include <utility>

#include "platform/log.h"
#include "platform/internal/prefs_sqlite.h"

namespace kestrune {

Prefs::Prefs() = default;
Prefs::Prefs(Prefs&&) noexcept = default;
Prefs& Prefs::operator=(Prefs&&) noexcept = default;
Prefs::~Prefs() = default;

Prefs Prefs::InMemory() { return Prefs(); }

Prefs Prefs::Open(const std::string& path, Log& log) {
    SqliteStore::OpenResult opened = SqliteStore::Open(path, log);
    if (opened.status == SqliteStore::OpenStatus::NotAStore) {
        std::string moveError;
        std::string movedTo = MoveAside(path, moveError);
        if (movedTo.empty()) {
            log.Error("prefs: " + path + " is not a readable preference store (" + opened.reason +
                      ") and cannot be moved aside (" + moveError +
                      "); preferences are kept in memory for this run only");
            return InMemory();
        }
        log.Warning("prefs: " + path + " is not a readable preference store (" + opened.reason + "); moved it to " +
                    movedTo + " and started a fresh store at " + path);
        opened = SqliteStore::Open(path, log);
    }
    if (opened.status != SqliteStore::OpenStatus::Ok) {
        log.Error("prefs: cannot use " + path + " (" + opened.reason +
                  "); preferences are kept in memory for this run only");
        return InMemory();
    }
    Prefs prefs;
    prefs.path_ = path;
    prefs.file_ = std::move(opened.store);
    return prefs;
}

std::optional<PrefValue> Prefs::Find(const std::string& key) const {
    return file_ ? file_->Read(key) : memory_.Find(key);
}

void Prefs::Set(const std::string& key, PrefValue value) {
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

void Prefs::AttachLog(Log& log) {
    if (file_) file_->AttachLog(&log);
}

}  // namespace kestrune

