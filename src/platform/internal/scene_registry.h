// Scenes by name and build index. A scene is a builder that creates the scene's objects and wires
// the references of its controllers.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kestrune {

class World;

struct SceneDef {
    std::string name;
    int buildIndex = -1;
    std::function<void(World&)> build;
};

class SceneRegistry {
public:
    void Register(SceneDef scene);
    const SceneDef* Find(const std::string& name) const;
    const SceneDef* FindByIndex(int buildIndex) const;
    std::vector<std::string> Names() const;

private:
    std::vector<SceneDef> scenes_;
};

// The fixed build indices of the game's scenes.
int SceneBuildIndex(const std::string& name);  // -1 for a name that has none

}  // namespace kestrune
