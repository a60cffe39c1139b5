// What the content's template builders let the rest of the game add: the fighter controllers
// (Player, Enemy, the computer opponent, the network pieces, the skin component) are not content,
// so a builder makes everything content owns and then calls the attachers it was given with the
// object it built. After the attachers ran, the builder writes the character's values into the
// controllers by field name (speeds, knockdown attack, effect anchors, weapon template), so an
// attacher only adds components. Depends on the standard library only.
#pragma once

#include <functional>
#include <vector>

namespace kestrune {

class GameObject;
class World;
struct CharacterDef;
struct Content;

// Which fighter template: the local fighter offline, the opponent offline (computer or keys), or
// the online one, which carries both controllers.
enum class FighterSide { Local, Opponent, Online };

struct FighterBuild {
    World& world;
    GameObject& root;
    const Content& content;
    const CharacterDef& character;
    FighterSide side;
};

struct WeaponBuild {
    World& world;
    GameObject& root;
    const Content& content;
    const CharacterDef& character;
    bool opponentSide;  // the template of the opponent's side ("ThrowWeaponEnemy<n>")
};

struct TemplateAttachers {
    std::vector<std::function<void(const FighterBuild&)>> fighter;  // in order, on every fighter template
    std::vector<std::function<void(const WeaponBuild&)>> weapon;    // on every thrown weapon template
};

struct TemplateOptions {
    // Off in headless runs: no procedural model, weapon or effect meshes, and the animator skips
    // its bone tracks. Colliders, anchors and cameras are built either way.
    bool visualModel = true;
};

}  // namespace kestrune
