// Child and bone names of the fighter templates.
#include "content/fighter_layout.h"

namespace kestrune {

// Supplies the fixed names of a fighter's anchors, children and bones as lists built on first use
// and shared by reference; the child list is put together from the constants and the anchor list.
const std::vector<std::string>& FighterAnchorNames() {
    static const std::vector<std::string> names = {"PositionSlashVFX1",    "PositionSlashVFX2",
                                                   "PositionHitVFXTrai",   "PositionHitVFXPhai",
                                                   "PositionThrowWeapon1", "PositionThrowWeapon2"};
    return names;
}

const std::vector<std::string>& FighterChildNames() {
    // Five fixed names, six anchors and two cameras make 13 entries, with the model root first.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {kModelRoot, kRootPosition, kBoxAttack, kBoxDamaged, kBoxDefender};
        for (const std::string& a : FighterAnchorNames()) n.push_back(a);
        n.push_back(kCinematicCameraLeft);
        n.push_back(kCinematicCameraRight);
        return n;
    }();
    return names;
}

bool IsFighterBox(std::string_view child) {
    return child == kBoxAttack || child == kBoxDamaged || child == kBoxDefender;
}

const std::vector<std::string>& FighterBonePaths() {
    // Parents come before their children. "ForeArm" and "Shin" occur on both sides, so only the
    // full path tells them apart.
    static const std::vector<std::string> bones = {
        "Body",
        "Body/Hips",
        "Body/Hips/Chest",
        "Body/Hips/Chest/Head",
        "Body/Hips/Chest/ArmL",
        "Body/Hips/Chest/ArmL/ForeArm",
        "Body/Hips/Chest/ArmR",
        "Body/Hips/Chest/ArmR/ForeArm",
        "Body/Hips/LegL",
        "Body/Hips/LegL/Shin",
        "Body/Hips/LegR",
        "Body/Hips/LegR/Shin",
    };
    return bones;
}

}  // namespace kestrune
