// What the debug overlay shows, gathered from a World for the window to draw: F1 every active box
// collider in a colour class (attack, damage and guard boxes, everything else neutral) and the two
// fighters' roots; F2 a few inspector lines per fighter (state flags, thuTuAttack, HP, mana, the
// animator's state). Depends on the World's objects, the colliders and the fighters.
#pragma once

#include <string>
#include <vector>

#include "platform/math.h"

namespace kestrune {

class World;

enum class DebugBoxClass {
    Attack,  // "BoxAttack": the solid box of a lunge
    Damage,  // the volume that deals a hit: "BoxDamaged" and thrown weapons
    Guard,   // "BoxDefender": the guard zone of a threatening attack
    Other,   // bodies, floor, walls
};

struct DebugBox {
    DebugBoxClass kind = DebugBoxClass::Other;
    std::string object;   // the collider's object
    Vector3 center;       // world
    Vector3 size;         // world (the scale applied, always positive)
    Quaternion rotation;  // world
    bool isTrigger = false;
};

struct DebugRoot {
    std::string fighter;  // "Player" or "Enemy"
    Vector3 position;     // world position of "RootPosition"
};

// Active, enabled box colliders on active objects, in hierarchy order.
std::vector<DebugBox> CollectDebugBoxes(const World& world);
std::vector<DebugRoot> CollectFighterRoots(const World& world);
// Empty when the scene has no match controller.
std::vector<std::string> InspectorLines(const World& world);

DebugBoxClass ClassifyBox(const std::string& objectName, const std::string& tag);

}  // namespace kestrune
