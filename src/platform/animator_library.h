// The loaded animation data of a game: controllers and clip sets by name, read from JSON files
// (the format is at the top of animator_controller.h). Every fault is reported with its file and
// JSON path, and loading goes on so one run lists all faults of a file; a document with a fault is
// not kept. Depends on animator_controller.h, animator_clip.h and nlohmann-json (in the source).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animator_clip.h"
#include "platform/animator_controller.h"

namespace kestrune {

class AnimatorControllerLibrary {
public:
    // Every "*.json" file directly in `folder`, in name order. A document with a "clips" key is a
    // clip set, any other a controller; each is named after its file's stem. Derived controllers
    // may name a base from the same call or an earlier one. False when anything failed.
    bool LoadFolder(const std::string& folder);
    bool LoadFiles(const std::vector<std::string>& paths);
    // One document held in memory (tests, built-in data); `source` names it in messages.
    bool LoadText(const std::string& name, std::string_view json, const std::string& source);

    std::shared_ptr<const AnimatorController> FindController(std::string_view name) const;
    std::shared_ptr<const ClipSet> FindClips(std::string_view name) const;
    std::vector<std::string> ControllerNames() const;
    std::vector<std::string> ClipSetNames() const;

    // Every fault so far, one line each: "<file>: <json path>: <what is wrong>".
    const std::vector<std::string>& errors() const { return errors_; }

private:
    struct Source {
        std::string name;    // the document's name (a file's stem)
        std::string source;  // where it came from, for messages
        std::string text;
    };
    bool LoadSources(const std::vector<Source>& sources);

    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers_;
    std::map<std::string, std::shared_ptr<const ClipSet>, std::less<>> clipSets_;
    std::vector<std::string> errors_;
};

}  // namespace kestrune
