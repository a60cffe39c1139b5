// Reads a data folder into Content and validates it.
#include "content/content_loader.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "content/character_reader.h"
#include "content/content_validator.h"
#include "content/json_reader.h"
#include "content/music_reader.h"
#include "content/stage_reader.h"
#include "platform/animator_library.h"
#include "platform/component.h"

#ifndef KESTRUNE_DEFAULT_DATA_DIR
#define KESTRUNE_DEFAULT_DATA_DIR ""
#endif

namespace kestrune {

namespace fs = std::filesystem;

namespace {

// The error_code overload keeps a missing or unreadable path from throwing; it simply counts as no
// folder.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// The characters/ subfolder alone decides; the other files are looked for later, by LoadContent.
bool IsContentFolder(const std::string& path) { return IsFolder(path + "/characters"); }

// The character files: every *.json of characters/ but shared.json, in name order.
bool CharacterFiles(const std::string& dir, std::vector<std::string>& out, std::string& error) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    if (ec) {
        error = dir + ": cannot list: " + ec.message();
        return false;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) {
            error = dir + ": cannot list: " + ec.message();
            return false;
        }
        const fs::path& p = it->path();
        // shared.json holds the fighter template settings, which LoadContent reads on its own
        // before the characters.
        if (p.extension() != ".json" || p.filename() == "shared.json") continue;
        if (!it->is_regular_file(ec)) continue;
        out.push_back(p.string());
    }
    // Directory order is unspecified; sorting makes the load order, and so which file a duplicate
    // index is blamed on, the same on each run.
    std::sort(out.begin(), out.end());
    return true;
}

// Needs at least one recorded error, so it is called only after a load has failed. Three errors
// give the first one followed by "(and 2 more)".
std::string LibraryError(const AnimatorControllerLibrary& lib) {
    const auto& errors = lib.errors();
    std::string e = errors.front();
    if (errors.size() > 1) e += " (and " + std::to_string(errors.size() - 1) + " more)";
    return e;
}

std::string Stem(const std::string& path) { return fs::path(path).stem().string(); }

// The numbers a fresh stats component holds: what a character file that leaves a field gets.
std::map<std::string, float, std::less<>> StatDefaults(const TypeInfo& statsType) {
    std::map<std::string, float, std::less<>> out;
    if (!statsType.create) return out;
    std::unique_ptr<Component> fresh = statsType.create();
    for (const FieldInfo& f : statsType.fields) {
        Value v = f.get(*fresh);
        if (v.IsNumber()) out[f.name] = v.AsFloat();
    }
    return out;
}

}  // namespace

// Stops at the first failure with one message. Once the folder is found `out` is reset and then
// filled step by step, so after a false return it may be partly loaded and must not be used.
bool LoadContent(const std::string& dataDirIn, const TypeInfo& statsType, Content& out, std::string& error) {
    // Trailing slashes go so that joined paths have a single one: "data//" becomes "data", while
    // "/" alone is kept.
    std::string dataDir = dataDirIn;
    while (dataDir.size() > 1 && dataDir.back() == '/') dataDir.pop_back();
    if (!IsFolder(dataDir)) {
        error = dataDir + ": no such content folder";
        return false;
    }
    out = Content{};
    out.dataDir = dataDir;

    nlohmann::json doc;
    std::string sharedFile = dataDir + "/characters/shared.json";
    if (!ParseJsonFile(sharedFile, doc, error) || !ReadFighterShared(doc, sharedFile, out.fighter, error)) return false;

    std::vector<std::string> files;
    if (!CharacterFiles(dataDir + "/characters", files, error)) return false;
    std::vector<CharacterDef> characters;
    const auto defaults = StatDefaults(statsType);
    for (const std::string& file : files) {
        CharacterDef c;
        if (!ParseJsonFile(file, doc, error) || !ReadCharacter(doc, file, statsType, c, error)) return false;
        // Each character carries its own copy, so Stat needs no access to the component type
        // later.
        c.statDefaults = defaults;
        // Compared before the character is added, so the message can name both files and the sort
        // below has no ties.
        for (const CharacterDef& other : characters)
            if (other.index == c.index) {
                error = file + ": index " + std::to_string(c.index) + " is taken by " + other.file;
                return false;
            }
        characters.push_back(std::move(c));
    }
    std::sort(characters.begin(), characters.end(),
              [](const CharacterDef& a, const CharacterDef& b) { return a.index < b.index; });
    // What the character files decide alone is checked before the (much larger) clips are read.
    for (const CharacterDef& c : characters)
        if (!ValidateCharacterData(out, c, error)) return false;

    std::string stagesFile = dataDir + "/stages.json";
    if (!ParseJsonFile(stagesFile, doc, error) || !ReadStages(doc, stagesFile, out.stages, out.skillProfile, error))
        return false;

    AnimatorControllerLibrary lib;
    std::string animation = dataDir + "/animation";
    // Characters may share a clip file; the search by path keeps it from being loaded twice. The
    // comparison is of text, so two spellings of one path count as two files.
    std::vector<std::string> clipFiles = {animation + "/clips/default.json"};
    for (const CharacterDef& c : characters) {
        std::string path = dataDir + "/" + c.clipsFile;
        if (std::find(clipFiles.begin(), clipFiles.end(), path) == clipFiles.end()) clipFiles.push_back(path);
    }
    if (!lib.LoadFolder(animation) || !lib.LoadFiles(clipFiles)) {
        error = LibraryError(lib);
        return false;
    }
    // The library finds controllers and clip sets by name, without folder or extension. The
    // results are checked together below, so the message lists all the files needed.
    out.localController = lib.FindController("graph");
    out.opponentController = lib.FindController("graph_opponent");
    out.defaultClips = lib.FindClips("default");
    out.cameraOpening = lib.FindController(kCameraOpening);
    out.cameraOpeningClips = lib.FindClips(kCameraOpeningClips);
    if (!out.localController || !out.opponentController || !out.defaultClips || !out.cameraOpening ||
        !out.cameraOpeningClips) {
        error = animation +
                ": needs graph.json, graph_opponent.json, camera_opening.json, "
                "camera_opening_clips.json and clips/default.json";
        return false;
    }
    for (CharacterDef& c : characters) {
        // The lookup uses the file's stem, so "clips/default.json" is sought as "default" and the
        // folder plays no part.
        auto own = lib.FindClips(Stem(c.clipsFile));
        if (!own) {
            error = c.file + ": clips: no clip set \"" + c.clipsFile + "\"";
            return false;
        }
        // The order is the precedence: the character's own clips come before the shared ones.
        c.clips = {own, out.defaultClips};
    }
    // The list is moved only once the clips are attached, and `characters` must not be read after
    // this. ValidateContent takes `out` alone, so everything has to be in place before it runs.
    out.characters = std::move(characters);
    MusicSet music;
    if (!ReadMusic(dataDir, music, error)) return false;
    out.menuMusic = music.menu;
    out.fightMusic = music.fight;
    return ValidateContent(out, error);
}

// An explicit request is final: if it is not a content folder the call fails instead of falling
// back to another. Without one, the data folder beside the executable is tried first, then the
// path set at build time.
bool ResolveDataDir(const std::string& requested, std::string& dir, std::string& error) {
    if (!requested.empty()) {
        if (!IsContentFolder(requested)) {
            error = "--data " + requested + ": not a content folder (it has no characters/ folder)";
            return false;
        }
        dir = requested;
        return true;
    }
    std::vector<std::string> tried;
    std::error_code ec;
    // On Linux this link points to the running program, so /opt/game/bin/app leads to
    // /opt/game/bin/data whatever the working directory. Where the link cannot be read, `ec` is
    // set and this candidate is skipped.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::string beside = (exe.parent_path() / "data").string();
        if (IsContentFolder(beside)) return dir = beside, true;
        tried.push_back(beside);
    }
    std::string built = KESTRUNE_DEFAULT_DATA_DIR;
    if (!built.empty()) {
        if (IsContentFolder(built)) return dir = built, true;
        tried.push_back(built);
    }
    // Lists the candidates that were tried and rejected, so the user sees where a data folder was
    // expected.
    error = "no content folder found (tried";
    for (const std::string& t : tried) error += " " + t;
    error += "); name one with --data DIR";
    return false;
}

}  // namespace kestrune
