// Templates by name: builders that make an object hierarchy (a fighter, a stage, an effect, a UI
// element). Network objects are created from a template name, so every template is registered.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestrune {

class GameObject;
class World;

struct Template {
    std::string name;
    std::function<GameObject&(World&)> build;  // runs inside a build batch: Awake comes after
};

class TemplateRegistry {
public:
    void Register(Template t);
    const Template* Find(const std::string& name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, Template> templates_;
};

// A field that names a template (a list of fighter templates, an effect to spawn).
struct TemplateRef {
    std::string name;
    bool empty() const { return name.empty(); }
    friend bool operator==(const TemplateRef& a, const TemplateRef& b) { return a.name == b.name; }
};

}  // namespace kestrune
