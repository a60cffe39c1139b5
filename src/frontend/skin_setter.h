// What the selection screens ask of a character model's skin component: apply, store and label a
// skin, and say how many skins the model has. The fighters' SkinCharacter implements it; the
// screens find it on a model with GetComponent<SkinSetter>(), so they need no fighter class.
// Depends on nothing.
#pragma once

namespace kestrune {

class SkinSetter {
public:
    virtual ~SkinSetter() = default;
    // Applies skin `id`, writes "SkinPlayer" (isPlayer) or "SkinEnemy" and updates that side's label.
    virtual void SetSkin(int id, bool isPlayer) = 0;
    virtual int SkinCount() const = 0;
};

}  // namespace kestrune
