// Template and scene registries.
#include <algorithm>

#include "platform/internal/scene_registry.h"
#include "platform/template_registry.h"

namespace kestrune {

// Stores templates and scenes by name; registering a name again replaces the earlier entry, and a
// replaced scene keeps its place in the list. Lookups return a pointer into the registry's own
// storage, or null when nothing matches, so callers do not own the result.
void TemplateRegistry::Register(Template t) {
    std::string key = t.name;
    templates_[key] = std::move(t);
}

const Template* TemplateRegistry::Find(const std::string& name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : &it->second;
}

std::vector<std::string> TemplateRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [name, t] : templates_) out.push_back(name);
    return out;
}

void SceneRegistry::Register(SceneDef scene) {
    // A negative index asks for the one in the built-in table. A scene missing from that table
    // keeps -1.
    if (scene.buildIndex < 0) scene.buildIndex = SceneBuildIndex(scene.name);
    for (auto& s : scenes_)
        if (s.name == scene.name) {
            s = std::move(scene);
            return;
        }
    scenes_.push_back(std::move(scene));
}

const SceneDef* SceneRegistry::Find(const std::string& name) const {
    for (auto& s : scenes_)
        if (s.name == name) return &s;
    return nullptr;
}

const SceneDef* SceneRegistry::FindByIndex(int buildIndex) const {
    // The first match wins when several scenes share an index.
    for (auto& s : scenes_)
        if (s.buildIndex == buildIndex) return &s;
    return nullptr;
}

std::vector<std::string> SceneRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& s : scenes_) out.push_back(s.name);
    return out;
}

// The position in the table is the index, so "Menu" gives 1 and "GameplayTest" gives 7; reordering
// the names renumbers the scenes.
int SceneBuildIndex(const std::string& name) {
    static const char* const kScenes[] = {"Logo",     "Menu",           "CharacterSelect", "ReadyGame",
                                          "Gameplay", "GameplayOnline", "Victory",         "GameplayTest"};
    for (int i = 0; i < int(std::size(kScenes)); ++i)
        if (name == kScenes[i]) return i;
    return -1;
}

}  // namespace kestrune
