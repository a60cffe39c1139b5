// The music list and its files.
#include "content/music_reader.h"

#include <nlohmann/json.hpp>

#include "content/json_reader.h"

namespace kestrune {

namespace {

// ReadMusic checks the shape of the list, then loads the menu track and the fight tracks in list
// order through Track, stopping at the first failure. `out` is reset at the start and may be
// partly filled on failure, so use it only after true.
bool Track(const std::string& folder, const std::string& file, const nlohmann::json& entry, AudioClipPtr& out,
           std::string& error) {
    // The kind is tested first because get<std::string>() throws on any other kind.
    if (!entry.is_string() || entry.get<std::string>().empty() ||
        entry.get<std::string>().find('/') != std::string::npos) {
        error = file + ": a track is not the name of a file in music/";
        return false;
    }
    std::string name = entry.get<std::string>();
    // Only the last extension is cut: "a.b.mid" becomes "a.b", and a name without a dot stays
    // whole.
    out = AudioClip::LoadMusic(name.substr(0, name.rfind('.')), folder + "/" + name, error);
    return out != nullptr;
}

}  // namespace

bool ReadMusic(const std::string& dataDir, MusicSet& out, std::string& error) {
    out = MusicSet{};
    const std::string folder = dataDir + "/music";
    const std::string file = folder + "/music.json";
    nlohmann::json doc;
    if (!ParseJsonFile(file, doc, error)) return false;
    if (!doc.is_object() || !doc.contains("menu") || !doc.contains("fight") || !doc["fight"].is_array() ||
        doc["fight"].empty()) {
        error = file + ": needs \"menu\" (a file) and \"fight\" (a list of at least one file)";
        return false;
    }
    if (!Track(folder, file, doc["menu"], out.menu, error)) return false;
    for (const nlohmann::json& entry : doc["fight"]) {
        AudioClipPtr clip;
        if (!Track(folder, file, entry, clip, error)) return false;
        out.fight.push_back(std::move(clip));
    }
    return true;
}

}  // namespace kestrune
